/*
 * Gives a dock item its label, icon, running state, drop handling and launching, together with its
 * JSON form and hash. Most methods branch on the tag of the item's kind and then read the payload
 * belonging to that tag: a target for applications, files and links, a name for stacks, a widget
 * for widgets. Facts about the system are asked of the current platform at the time of the call
 * and are not kept in the item. Icons of files and applications pass through the shared override
 * store, which resolvedIcon() and resolvedIconIsCurrent() must address in the same way.
 */
#include "Models/DockItem.hpp"

#include "Foundation/Hasher.hpp"
#include "Models/UrlJsonCoding.hpp"
#include "Platform/Platform.hpp"
#include "Platform/SymbolName.hpp"
#include "Services/AppIconOverrideStore.hpp"

#include <algorithm>
#include <system_error>

namespace korvane {
namespace {

// Used by launch() and open(), so that both ask for the application to be activated.
OpenConfiguration activating() {
    OpenConfiguration configuration;
    configuration.activates = true;
    return configuration;
}

} // namespace

// For items made anew: it draws a random id and hands over to the constructor below, which
// decoding calls directly so that a stored item keeps its id.
DockItem::DockItem(Kind kind, std::optional<std::string> displayName, std::optional<Bytes> customIconData,
                   std::int64_t badgeCount, std::vector<DockItem> children)
    : DockItem(Uuid::random(), std::move(kind), std::move(displayName), std::move(customIconData), badgeCount,
               std::move(children)) {}

DockItem::DockItem(Uuid id, Kind kind, std::optional<std::string> displayName,
                   std::optional<Bytes> customIconData, std::int64_t badgeCount,
                   std::vector<DockItem> children)
    : kind(std::move(kind))
    , displayName(std::move(displayName))
    , customIconData(std::move(customIconData))
    , badgeCount(badgeCount)
    , children(std::move(children))
    , id_(id) {}

// Returns a copy, so changes to the result do not reach the item.
std::optional<DockWidget> DockItem::widget() const {
    if (const DockWidget* w = kind.widget()) {
        return *w;
    }
    return std::nullopt;
}

std::optional<std::string> DockItem::bundleID() const {
    if (kind.tag() != Kind::Tag::app) {
        return std::nullopt;
    }
    // The target is dereferenced without a null test, here and in the methods below, because the
    // tag has already shown that this kind carries one.
    return Platform::current().workspace().bundleIdentifier(*kind.target());
}

std::optional<Url> DockItem::fileURL() const {
    // A link has a target too but is left out, which is why revealInFinder() does nothing for it.
    if (kind.tag() == Kind::Tag::app || kind.tag() == Kind::Tag::file) {
        return *kind.target();
    }
    return std::nullopt;
}

std::string DockItem::label() const {
    // Presence is tested, not length: a display name set to empty text still wins over the derived
    // label.
    if (displayName) {
        return *displayName;
    }
    switch (kind.tag()) {
    case Kind::Tag::app:
        return Platform::current().workspace().applicationName(*kind.target());
    case Kind::Tag::file:
        return kind.target()->lastPathComponent();
    case Kind::Tag::url: {
        const std::string host = kind.target()->host();
        // A link without a host, such as a mailto one, is shown by its whole text so that the
        // label does not come out blank.
        return host.empty() ? kind.target()->absoluteString() : host;
    }
    case Kind::Tag::separator:
        return {};
    case Kind::Tag::stack:
        return *kind.stackName();
    case Kind::Tag::widget:
        return kind.widget()->displayName();
    }
    return {};
}

Image DockItem::resolvedIcon() const {
    Platform& platform = Platform::current();
    // The user's own image comes first. If its bytes yield no image, the lookup does not stop but
    // goes on to the icon for the item's kind.
    if (customIconData) {
        const auto image = AppIconOverrideStore::shared().iconData().image(
            *customIconData, [&] { return platform.images().decode(*customIconData); });
        if (image) {
            return *image;
        }
    }
    switch (kind.tag()) {
    case Kind::Tag::app:
    case Kind::Tag::file: {
        AppIconOverrideStore& overrides = AppIconOverrideStore::shared();
        const bool application = kind.tag() == Kind::Tag::app;
        // The callback tries an override for the bundle identifier first and then the icon of the
        // file itself. For a plain file bundleID() is empty, so overrides apply to applications
        // alone. It captures by reference and must not be kept beyond this call.
        return overrides.fileIcons().icon(kind.target()->filePath(), application, *overrides.revision, [&] {
            if (const auto identifier = bundleID()) {
                if (auto image = overrides.icon(*identifier)) {
                    return *image;
                }
            }
            return platform.workspace().iconForFile(kind.target()->filePath());
        });
    }
    case Kind::Tag::url:
        return platform.images().systemSymbol(namedSymbol("link.circle.fill"));
    case Kind::Tag::stack:
        return platform.images().systemSymbol(namedSymbol("square.grid.2x2"));
    case Kind::Tag::widget:
        return platform.images().systemSymbol(std::string(kind.widget()->symbolName()));
    case Kind::Tag::separator:
        return Image();
    }
    return Image();
}

bool DockItem::resolvedIconIsCurrent(const Image& shown) const {
    // The user's own image follows no file.
    if (customIconData || (kind.tag() != Kind::Tag::app && kind.tag() != Kind::Tag::file)) {
        return true;
    }
    AppIconOverrideStore& overrides = AppIconOverrideStore::shared();
    // Path, application flag and revision must stay the same as those resolvedIcon() passes, or
    // the store would be asked about a different icon from the one shown.
    return overrides.fileIcons().isCurrent(kind.target()->filePath(), kind.tag() == Kind::Tag::app,
                                           *overrides.revision, shown);
}

// Fetches the list of running applications for this one question, and only for an application
// item. To test many items, fetch the list once and use the overload below.
bool DockItem::isRunning() const {
    if (kind.tag() != Kind::Tag::app) {
        return false;
    }
    return isRunning(Platform::current().workspace().runningApplications());
}

bool DockItem::isRunning(const std::vector<RunningApplication>& running) const {
    if (kind.tag() != Kind::Tag::app) {
        return false;
    }
    return std::any_of(running.begin(), running.end(), [&](const RunningApplication& application) {
        // Compares where the bundle lies, not its identifier, so a second copy of an application
        // run from another folder does not mark this item as running.
        return application.bundleUrl == *kind.target();
    });
}

bool DockItem::acceptsFileDrops() const {
    // Applications and stacks accept by kind alone; only a file item is looked up on disk, at each
    // call, so the answer can change when the folder is removed.
    switch (kind.tag()) {
    case Kind::Tag::app:
    case Kind::Tag::stack:
        return true;
    case Kind::Tag::file: {
        if (!kind.target()->isFileUrl()) {
            return false;
        }
        // A link to a folder is not itself a folder, and a target that is gone is no folder.
        std::error_code error;
        // Unlike status(), symlink_status() does not follow a link, so a link to a folder is
        // refused. The error_code form reports a failed lookup through the variable instead of
        // throwing.
        const auto status = std::filesystem::symlink_status(kind.target()->filePath(), error);
        return !error && std::filesystem::is_directory(status);
    }
    case Kind::Tag::url:
    case Kind::Tag::separator:
        return false;
    case Kind::Tag::widget:
        return kind.widget()->acceptsFileDrops();
    }
    return false;
}

void DockItem::launch() const {
    Workspace& workspace = Platform::current().workspace();
    switch (kind.tag()) {
    case Kind::Tag::app:
        workspace.openApplication(*kind.target(), activating(), nullptr);
        break;
    // The result of opening is dropped, so a caller of launch() does not learn whether the file or
    // link opened.
    case Kind::Tag::file:
    case Kind::Tag::url:
        (void)workspace.openUrl(*kind.target());
        break;
    // Nothing happens for these kinds, so launch() can be called without testing the kind first.
    case Kind::Tag::separator:
    case Kind::Tag::stack:
    case Kind::Tag::widget:
        break;
    }
}

void DockItem::revealInFinder() const {
    if (const auto url = fileURL()) {
        Platform::current().workspace().activateFileViewerSelectingUrls({*url});
    }
}

void DockItem::open(const std::vector<Url>& urls) const {
    // An empty list returns early, so the application is not brought forward with nothing to open.
    // acceptsFileDrops() is also true for folders and stacks, but this method acts for
    // applications alone; drops on the others need handling by the caller.
    if (kind.tag() != Kind::Tag::app || urls.empty()) {
        return;
    }
    Platform::current().workspace().openUrls(urls, *kind.target(), activating(), nullptr);
}

// ---- JSON ------------------------------------------------------------------------------------

DockItem::Kind JsonCoding<DockItem::Kind>::decode(const JsonValue& j, const std::string& path) {
    // The names listed here and the tests below must be kept in step: one that is listed but not
    // tested would fall through to the last line and become a separator.
    const PayloadCase found =
        decodePayloadCase(j, path, {"app", "file", "url", "separator", "stack", "widget"});
    // The member's value must be an object even for the case that carries nothing.
    const JsonReader payload(found.payload, found.path);
    if (found.name == "app") {
        return DockItem::Kind::app(payload.required<Url>("bundleURL"));
    }
    if (found.name == "file") {
        return DockItem::Kind::file(payload.required<Url>("url"));
    }
    if (found.name == "url") {
        return DockItem::Kind::url(payload.required<Url>("url"));
    }
    if (found.name == "stack") {
        return DockItem::Kind::stack(payload.required<std::string>("name"));
    }
    if (found.name == "widget") {
        return DockItem::Kind::widget(payload.required<DockWidget>("_0"));
    }
    return DockItem::Kind::separator();
}

Json JsonCoding<DockItem::Kind>::encode(const DockItem::Kind& v) {
    // Case names and inner keys must mirror decode: an application keeps its target under
    // "bundleURL", a file or link under "url", and a widget sits under "_0".
    switch (v.tag()) {
    case DockItem::Kind::Tag::app:
        return encodePayloadCase("app", JsonObjectBuilder().set("bundleURL", *v.target()).build());
    case DockItem::Kind::Tag::file:
        return encodePayloadCase("file", JsonObjectBuilder().set("url", *v.target()).build());
    case DockItem::Kind::Tag::url:
        return encodePayloadCase("url", JsonObjectBuilder().set("url", *v.target()).build());
    case DockItem::Kind::Tag::separator:
        return encodePayloadCase("separator");
    case DockItem::Kind::Tag::stack:
        return encodePayloadCase("stack", JsonObjectBuilder().set("name", *v.stackName()).build());
    case DockItem::Kind::Tag::widget:
        return encodePayloadCase("widget", JsonObjectBuilder().set("_0", *v.widget()).build());
    }
    return {};
}

DockItem JsonCoding<DockItem>::decode(const JsonValue& j, const std::string& path) {
    const JsonReader reader(j, path);
    // Each value is read into a local first, which fixes the order of reading; C++ leaves the
    // order in which function arguments are evaluated open.
    auto id = reader.required<Uuid>("id");
    auto kind = reader.required<DockItem::Kind>("kind");
    auto displayName = reader.optional<std::string>("displayName");
    auto customIconData = reader.optional<Bytes>("customIconData");
    const auto badgeCount = reader.required<std::int64_t>("badgeCount");
    // Unlike "items" in a dock, this key has no default, so an item without children must carry an
    // empty array. Nested items are decoded by this same function.
    auto children = reader.required<std::vector<DockItem>>("children");
    return DockItem(id, std::move(kind), std::move(displayName), std::move(customIconData), badgeCount,
                    std::move(children));
}

Json JsonCoding<DockItem>::encode(const DockItem& v) {
    return JsonObjectBuilder()
        .set("id", v.id())
        .set("kind", v.kind)
        .set("displayName", v.displayName)
        .set("customIconData", v.customIconData)
        .set("badgeCount", v.badgeCount)
        .set("children", v.children)
        .build();
}

} // namespace korvane

std::size_t
std::hash<korvane::DockItem::Kind>::operator()(const korvane::DockItem::Kind& value) const noexcept {
    korvane::Hasher hasher;
    // The tag goes in ahead of the payload, so a file and a link with the same target feed the
    // hasher different input.
    hasher.combine(value.tag());
    if (const auto* target = value.target()) {
        hasher.combine(*target);
    }
    if (const auto* name = value.stackName()) {
        hasher.combine(*name);
    }
    if (const auto* widget = value.widget()) {
        hasher.combine(*widget);
    }
    return hasher.finalize();
}

std::size_t std::hash<korvane::DockItem>::operator()(const korvane::DockItem& value) const noexcept {
    // The id is included, so two items alike in everything else still feed different input to the
    // hasher.
    return korvane::Hasher()
        .combine(value.id(), value.kind, value.displayName, value.customIconData, value.badgeCount,
                 value.children)
        .finalize();
}
