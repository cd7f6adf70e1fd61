#pragma once

#include "Foundation/Base64.hpp"
#include "Foundation/Json.hpp"
#include "Foundation/Url.hpp"
#include "Foundation/Uuid.hpp"
#include "Models/DockWidget.hpp"
#include "Platform/Image.hpp"
#include "Platform/Workspace.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvane {

// One entry of a dock: an application, a file or folder, a link, a separator, a stack of child
// items or a widget tile. A plain value; every derived member asks the platform afresh.
class DockItem {
public:
    class Kind {
    public:
        enum class Tag { app, file, url, separator, stack, widget };

        static Kind app(Url bundleURL) { return {Tag::app, std::move(bundleURL)}; }
        static Kind file(Url url) { return {Tag::file, std::move(url)}; }
        static Kind url(Url url) { return {Tag::url, std::move(url)}; }
        static Kind separator() { return {Tag::separator, std::monostate{}}; }
        static Kind stack(std::string name) { return {Tag::stack, std::move(name)}; }
        static Kind widget(DockWidget widget) { return {Tag::widget, std::move(widget)}; }

        Tag tag() const { return tag_; }
        // The application's bundle, the file, or the link; nullptr for the other kinds.
        const Url* target() const { return std::get_if<Url>(&payload_); }
        // The stack's name; nullptr for the other kinds.
        const std::string* stackName() const { return std::get_if<std::string>(&payload_); }
        // The widget of a widget tile; nullptr for the other kinds.
        const DockWidget* widget() const { return std::get_if<DockWidget>(&payload_); }

        bool operator==(const Kind&) const = default;

    private:
        using Payload = std::variant<std::monostate, Url, std::string, DockWidget>;
        Kind(Tag tag, Payload payload) : tag_(tag), payload_(std::move(payload)) {}

        Tag tag_;
        Payload payload_;
    };

    DockItem(Kind kind, std::optional<std::string> displayName, std::optional<Bytes> customIconData,
             std::int64_t badgeCount = 0, std::vector<DockItem> children = {});
    DockItem(Uuid id, Kind kind, std::optional<std::string> displayName, std::optional<Bytes> customIconData,
             std::int64_t badgeCount = 0, std::vector<DockItem> children = {});

    const Uuid& id() const { return id_; }
    // Gives the item an id of its own, for a record read with several items under one id.
    void renewId() { id_ = Uuid::random(); }
    Kind kind;
    // The user's label; absent means the label derived from the kind.
    std::optional<std::string> displayName;
    // An image file's bytes chosen by the user; wins over every other icon.
    std::optional<Bytes> customIconData;
    // Shown as a badge when 1 or more.
    std::int64_t badgeCount = 0;
    // A stack's items, a shelf's files; empty for every other item.
    std::vector<DockItem> children;

    bool isSeparator() const { return kind.tag() == Kind::Tag::separator; }
    bool isFolder() const { return kind.tag() == Kind::Tag::stack; }
    std::optional<DockWidget> widget() const;
    // The identifier the application's bundle declares; absent for every other kind.
    std::optional<std::string> bundleID() const;
    // The application bundle or the file; absent for links and everything else.
    std::optional<Url> fileURL() const;
    std::string label() const;
    // The user's image, else the application's replacement icon, else the kind's own image.
    Image resolvedIcon() const;
    // False when `shown`, an icon resolvedIcon() gave, is no longer the one it gives: the
    // application's entry or the file was installed, replaced or removed since, whoever resolved
    // the new icon first (a tooltip, another dock).
    bool resolvedIconIsCurrent(const Image& shown) const;
    // Whether a running application has exactly this bundle location.
    bool isRunning() const;
    // The same, among applications the caller listed once for many items.
    bool isRunning(const std::vector<RunningApplication>& running) const;
    // Whether files dragged onto the item are handed to it.
    bool acceptsFileDrops() const;

    // The actions report nothing: a refusal by the workspace leaves the item as it is.
    void launch() const;
    void revealInFinder() const;
    void open(const std::vector<Url>& urls) const;

    bool operator==(const DockItem&) const = default;

private:
    Uuid id_;
};

template <> struct JsonCoding<DockItem::Kind> {
    static DockItem::Kind decode(const JsonValue& j, const std::string& path);
    static Json encode(const DockItem::Kind& v);
};

// Strict: every key but the two optional ones is required, also for items that are no stacks.
template <> struct JsonCoding<DockItem> {
    static DockItem decode(const JsonValue& j, const std::string& path);
    static Json encode(const DockItem& v);
};

} // namespace korvane

template <> struct std::hash<korvane::DockItem::Kind> {
    std::size_t operator()(const korvane::DockItem::Kind& value) const noexcept;
};

template <> struct std::hash<korvane::DockItem> {
    std::size_t operator()(const korvane::DockItem& value) const noexcept;
};
