#pragma once

#include "Foundation/Url.hpp"
#include "Foundation/Uuid.hpp"
#include "Models/DockItem.hpp"
#include "Models/DockStyle.hpp"
#include "Models/DockWidget.hpp"
#include "Utilities/DockDisplayMetrics.hpp"
#include "Utilities/DockEdgeLayout.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace korvane {

class DockConfiguration;

// What a dock shows, in order: its own items, then (after a separator of their own) the running
// applications it does not hold. The one place that gives every row its identifier and length.
class DockDisplayItems {
public:
    using Metrics = DockDisplayMetrics;

    DockDisplayItems() = delete;

    // Points a separator takes along the dock: a thin rule with a little air on both sides.
    static constexpr double separatorLength = 10;

    // The most of its own items a dock shows, from the first; as many as one drop may add. Each
    // row costs the bar a widget and its layout and painting at every start, so a record of many
    // more (another program's, a damaged sync's) would hold the loop for minutes. The others stay
    // in the record: every edit works on the record, never on the rows.
    static constexpr std::size_t maximumShownItems = 10000;
    // The dock's own items that it shows.
    static std::span<const DockItem> shownItems(const DockConfiguration& config);

    // One row of a dock.
    struct Row {
        class Kind {
        public:
            enum class Tag { pinned, runningApp, runningAppsSeparator };

            static Kind pinned(DockItem item) { return {Tag::pinned, std::move(item)}; }
            static Kind runningApp(Url url) { return {Tag::runningApp, std::move(url)}; }
            static Kind runningAppsSeparator() { return {Tag::runningAppsSeparator, std::monostate{}}; }

            Tag tag() const { return tag_; }
            // The dock's own item; nullptr for the other kinds.
            const DockItem* item() const { return std::get_if<DockItem>(&payload_); }
            // The running application's bundle as the caller gave it; nullptr for the other kinds.
            const Url* url() const { return std::get_if<Url>(&payload_); }
            bool operator==(const Kind&) const = default;

        private:
            using Payload = std::variant<std::monostate, DockItem, Url>;
            Kind(Tag tag, Payload payload) : tag_(tag), payload_(std::move(payload)) {}

            Tag tag_;
            Payload payload_;
        };

        Row(Kind kind, std::optional<double> spanOverride)
            : kind(std::move(kind)), spanOverride(spanOverride) {}

        Kind kind;
        // Icon cells that replace the row's own span; only a live-Dock widget row has one.
        std::optional<double> spanOverride;
        bool operator==(const Row&) const = default;

        // Stable across reads and rebuilds, so per-row view state survives a relayout: the item's
        // identifier, "running-" and the application's path, or "separator-running".
        std::string id() const;
        // The item the row shows. Rows that are not the dock's own make a new item at every read.
        DockItem dockItem() const;
        bool isSeparator() const;
        bool isEphemeralRunning() const { return kind.tag() == Kind::Tag::runningApp; }
        std::optional<Uuid> pinnedItemID() const;
        // Only the dock's own items can be removed from it.
        bool isRemovable() const { return pinnedItemID().has_value(); }
        std::optional<DockWidget> widget() const;
        std::optional<Url> bundleURL() const;
        // Length in icon cells.
        double span() const;
        double mainAxisLength(const DockStyle& style, Orientation orientation) const;
    };

    // The caller passes the system Dock's applications only for a dock that mirrors them, and the
    // running applications only when the dock shows unpinned ones.
    static std::vector<Row> rows(const DockConfiguration& config, const std::vector<Url>& systemDockApps,
                                 const std::vector<Url>& runningApps);
    static Metrics metrics(const std::vector<Row>& rows, const DockStyle& style, Orientation orientation);
    static Metrics metrics(const DockConfiguration& config, const std::vector<Url>& systemDockApps,
                           const std::vector<Url>& runningApps);
    // The rows that are not separators; at least 1, since an empty dock still shows one cell.
    static int iconSlotCount(const DockConfiguration& config, const std::vector<Url>& systemDockApps,
                             const std::vector<Url>& runningApps);
};

} // namespace korvane
