#pragma once

#include "Foundation/Date.hpp"
#include "Foundation/Json.hpp"
#include "Foundation/Uuid.hpp"
#include "Models/CGRectCodable.hpp"
#include "Models/DockBehavior.hpp"
#include "Models/DockItem.hpp"
#include "Models/DockStyle.hpp"
#include "Models/NormalizedPoint.hpp"
#include "Utilities/DockEdgeLayout.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The persisted description of one extra dock: where it sits, how it hides, how it looks and
// what it holds. A plain value; every change goes back to the registry as a whole record.
class DockConfiguration {
public:
    using Orientation = korvane::Orientation;

    static constexpr std::int64_t currentSchemaVersion = 4;

    // Construction arguments; name the ones that differ from the defaults.
    struct Parameters {
        Uuid id = Uuid::random();
        std::string name = "New Dock";
        std::optional<std::string> screenUUID = std::nullopt;
        CGRectCodable frame{0, 80, 400, 72};
        DockEdge dockEdge = DockEdge::bottom;
        // Absent: the orientation of `dockEdge`.
        std::optional<Orientation> orientation = std::nullopt;
        bool isFloating = false;
        std::optional<NormalizedPoint> floatingAnchor = std::nullopt;
        bool showOnAllSpaces = true;
        DockBehavior behavior = DockBehavior::defaultBehavior();
        bool showUnpinnedRunningApps = true;
        DockStyle style = DockStyle::defaultStyle();
        std::vector<DockItem> items = {};
    };

    // Stamps both dates with the present time and the current schema version.
    explicit DockConfiguration(Parameters parameters);

    const Uuid& id() const { return id_; }
    std::int64_t schemaVersion = currentSchemaVersion;
    std::string name;
    // The display the dock belongs to ("display-<number>"); absent when none was recorded.
    std::optional<std::string> screenUUID;
    // The panel's frame in global screen space, as last saved.
    CGRectCodable frame;
    DockEdge dockEdge;
    // The axis of a floating dock; an edge-pinned dock follows its edge instead.
    Orientation orientation;
    bool isFloating;
    // The centre of a floating dock, as fractions of its screen's visible frame.
    std::optional<NormalizedPoint> floatingAnchor;
    bool showOnAllSpaces;
    DockBehavior behavior;
    // Running applications that are not among the items are shown after them.
    bool showUnpinnedRunningApps;
    DockStyle style;
    std::vector<DockItem> items;
    Date createdAt;
    Date modifiedAt;

    Orientation effectiveOrientation() const { return isFloating ? orientation : dockEdge.orientation(); }
    // Whether a top-level item mirrors the system Dock (items inside stacks do not count).
    bool showsSystemDockApps() const;
    // Gives every item whose id an earlier item (children included) already has a new one, so
    // that each item's menu and removal reach that item alone. The number of items renewed.
    std::size_t renewRepeatedItemIds();
    bool autoHide() const { return behavior.autoHide; }

    // All sixteen fields, both dates included.
    bool operator==(const DockConfiguration&) const = default;

private:
    friend struct JsonCoding<DockConfiguration>;
    DockConfiguration(Parameters parameters, Date now);

    Uuid id_;
};

// Tolerant: every key but "id", "name" and "frame" has a default. A present value of the wrong
// type still fails the whole record.
template <> struct JsonCoding<DockConfiguration> {
    static DockConfiguration decode(const JsonValue& j, const std::string& path);
    static Json encode(const DockConfiguration& v);
};

} // namespace korvane

template <> struct std::hash<korvane::DockConfiguration> {
    std::size_t operator()(const korvane::DockConfiguration& value) const noexcept;
};
