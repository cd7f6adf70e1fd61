/*
 * Turns a drop into new dock items, new children of an item, an application launch or file copies.
 * A bar drop starts one load per usable provider, and each load posts its own append to the
 * scheduler when it completes. A row drop gathers its files first and then branches once on the
 * target item's kind. Both paths convert loaded values with the same function, and the callbacks
 * hold copies of this object, so none of them depends on the caller still being there. Dock
 * changes go out through the edits helper, while reads come straight from the registry.
 */
#include "Views/DockBarDrops.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/Text.hpp"
#include "Platform/Platform.hpp"
#include "Services/Analytics.hpp"
#include "Services/DockRegistry.hpp"
#include "Utilities/FolderCopier.hpp"
#include "Views/DropURLCollector.hpp"
#include "Views/Widgets/ShelfWidgetView.hpp"

#include <algorithm>
#include <filesystem>
#include <set>

namespace korvane {
namespace {

DockItem newItem(DockItem::Kind kind) {
    return DockItem(std::move(kind), std::nullopt, std::nullopt);
}

} // namespace

// The registry and the scheduler are held by pointer and not owned. Both must outlive every copy
// of this object, including those inside loads still under way.
DockBarDrops::DockBarDrops(DockRegistry& registry, Uuid dockID, std::string dockName, Scheduler& loop)
    : registry_(&registry), dockID_(dockID), edits_(registry, dockID, std::move(dockName)), loop_(&loop) {}

bool DockBarDrops::handleDrop(const Providers& providers) const {
    // Checked before any load starts, so a refused drop leaves nothing half added. The count
    // includes null and unusable providers, and a drop of exactly the maximum still passes.
    if (providers.size() > maximumBarDropCount) {
        Logger::dock().error("Drop of %ld items refused: a dock takes at most %ld at once.",
                             static_cast<long>(providers.size()), static_cast<long>(maximumBarDropCount));
        return false;
    }
    bool accepted = false;
    for (const auto& provider : providers) {
        if (!provider) {
            continue;
        }
        // The order of these tests matters: a provider is loaded once, as the first type it
        // matches, so one offering both a file URL and a web URL adds a single file item. The |=
        // does not short-circuit, so later providers are loaded even after one was accepted.
        if (provider->hasItemConformingTo(ItemProvider::fileURLType)) {
            accepted |= loadURL(*provider, ItemProvider::fileURLType,
                                [drops = *this](const Url& url) { drops.addItem(url); });
        } else if (provider->hasItemConformingTo(ItemProvider::applicationType)) {
            accepted |= loadURL(*provider, ItemProvider::applicationType,
                                [drops = *this](const Url& url) { drops.addItem(url); });
        } else if (provider->hasItemConformingTo(ItemProvider::urlType)) {
            accepted |= loadURL(*provider, ItemProvider::urlType, [drops = *this](const Url& url) {
                // A file URL can also arrive under the general URL type. Sending it to addItem
                // gives it the full-path check and the application test that a web link skips.
                url.isFileUrl() ? drops.addItem(url) : drops.addURLItem(url);
            });
        }
    }
    return accepted;
}

bool DockBarDrops::loadURL(ItemProvider& provider, const char* type,
                           std::function<void(const Url&)> consume) const {
    // The callback captures the consumer and the scheduler pointer but not this, since it may run
    // after the object that began the load is gone.
    provider.loadItem(type, [consume = std::move(consume), loop = loop_](
                                std::optional<ItemProvider::Item> loaded, std::optional<std::string> error) {
        if (error) {
            Logger::dock().error("Drop load failed: %s.", *error);
            return;
        }
        // A load that reports neither an error nor a value ends up here as nullopt and is logged
        // as a failed conversion.
        const auto converted = loaded ? url(*loaded) : std::nullopt;
        if (!converted) {
            Logger::dock().error("Drop item could not be converted to URL.");
            return;
        }
        // Posted rather than called directly, so the dock is edited on the scheduler's turn and
        // not inside the provider's callback.
        loop->post([consume, target = *converted] { consume(target); });
    });
    return true;
}

bool DockBarDrops::handleDrop(const DockItem& target, const Providers& providers) const {
    if (!target.acceptsFileDrops()) {
        return handleDrop(providers);
    }
    // The target is captured by value. Its kind and id steer applyDrop later, but the children of
    // a stack or shelf are read afresh then.
    return DropURLCollector::collectFiles(
        providers, *loop_, {"Item drop failed: %s."}, url,
        [target, drops = *this](std::vector<Url> urls) { drops.applyDrop(urls, target); });
}

void DockBarDrops::addItem(const Url& url) const {
    // "file:notes.txt" names no place of its own: it would be taken from wherever korvane runs.
    if (!url.filePath().is_absolute()) {
        Logger::dock().error("Could not add dropped item %s: %s.", url.absoluteString(),
                             std::string("The location is not a full path."));
        return;
    }
    std::error_code error;
    // Links resolved, and "." and ".." with them: the item points at the thing itself. Whatever
    // cannot be resolved (a file that vanished since the drag began, a folder that cannot be
    // searched) is kept as the drop named it.
    std::filesystem::path resolved = std::filesystem::weakly_canonical(url.filePath(), error);
    // On an error weakly_canonical returns an empty path, so the fallback must start again from
    // the drop's own path. It works on the text alone: "/a/./b/../c" becomes "/a/c" without
    // following links.
    if (error) {
        resolved = url.filePath().lexically_normal();
    }
    // The test answers false for a location that is missing or cannot be examined, so such an item
    // gets a URL not marked as a folder.
    const Url location = Url::fileUrl(resolved, std::filesystem::is_directory(resolved, error));
    // An application is also whatever the type database takes for one.
    const auto types = Platform::current().workspace().contentTypes(location);
    const bool application =
        isApplication(location) ||
        std::find(types.begin(), types.end(), Workspace::applicationContentType) != types.end();
    edits_.appendItem(newItem(application ? DockItem::Kind::app(location) : DockItem::Kind::file(location)));
    Logger::dock().info("Added item from drop/picker: %{public}s.", location.lastPathComponent());
    Analytics::trackSoon(Analytics::Event::itemAdded);
}

void DockBarDrops::addURLItem(const Url& url) const {
    edits_.appendItem(newItem(DockItem::Kind::url(url)));
    Analytics::trackSoon(Analytics::Event::itemAdded);
}

// Returns a copy, so a change to it reaches the dock only once it is written back. A missing dock
// and a missing item both give nullopt.
std::optional<DockItem> DockBarDrops::currentItem(const Uuid& itemID) const {
    const auto& docks = *registry_->docks;
    const auto dock =
        std::find_if(docks.begin(), docks.end(), [&](const auto& d) { return d.id() == dockID_; });
    if (dock == docks.end()) {
        return std::nullopt;
    }
    const auto found = std::find_if(dock->items.begin(), dock->items.end(),
                                    [&](const DockItem& item) { return item.id() == itemID; });
    return found == dock->items.end() ? std::nullopt : std::optional(*found);
}

void DockBarDrops::applyDrop(const std::vector<Url>& urls, const DockItem& target) const {
    if (urls.empty()) {
        return;
    }
    switch (target.kind.tag()) {
    case DockItem::Kind::Tag::app:
        target.open(urls);
        return;
    case DockItem::Kind::Tag::file:
        copy(urls, *target.kind.target());
        return;
    // Both kinds keep what they hold in the item's children, so they share the code below the
    // switch.
    case DockItem::Kind::Tag::stack:
    case DockItem::Kind::Tag::widget:
        break;
    case DockItem::Kind::Tag::url:
    case DockItem::Kind::Tag::separator:
        return;
    }
    const bool isShelf = target.widget() && target.widget()->acceptsFileDrops();
    if (!target.isFolder() && !isShelf) {
        return;
    }
    // The item as the dock holds it now, not as the drag found it: children added or removed
    // while the files loaded stay. Gone from the dock, it stays gone.
    auto current = currentItem(target.id());
    if (!current) {
        return;
    }
    current->children = appendingChildren(std::move(current->children), urls,
                                          isShelf ? ChildKinds::filesOnly : ChildKinds::applicationsAndFiles);
    // Children are appended at the end, so trimming the front drops the oldest: two over capacity,
    // the first two go. The size test also keeps the subtraction from reaching before the first
    // element.
    if (isShelf && current->children.size() > ShelfWidgetView::capacity) {
        current->children.erase(current->children.begin(),
                                current->children.end() -
                                    static_cast<std::ptrdiff_t>(ShelfWidgetView::capacity));
    }
    edits_.replacePinnedItem(*current);
}

std::vector<DockItem> DockBarDrops::appendingChildren(std::vector<DockItem> children,
                                                      const std::vector<Url>& urls, ChildKinds kinds) {
    std::set<Url> known;
    for (const auto& child : children) {
        // Children without a file location are kept, but take no part in the duplicate check.
        if (const auto location = child.fileURL()) {
            known.insert(location->standardized());
        }
    }
    for (const auto& url : urls) {
        const Url standardized = url.standardized();
        // The insert fails for a URL that is already a child and for one repeated within the drop:
        // children [a] with URLs [a, b, b] end as [a, b].
        if (!known.insert(standardized).second) {
            continue;
        }
        // Only the name's extension decides here; the content types that addItem consults are not
        // asked.
        const bool application = kinds == ChildKinds::applicationsAndFiles && isApplication(standardized);
        children.push_back(
            newItem(application ? DockItem::Kind::app(standardized) : DockItem::Kind::file(standardized)));
    }
    return children;
}

std::optional<Url> DockBarDrops::url(const ItemProvider::Item& loaded) {
    std::optional<Url> parsed;
    if (const auto* location = std::get_if<Url>(&loaded)) {
        parsed = *location;
    } else if (const auto* data = std::get_if<Bytes>(&loaded)) {
        // Raw bytes are read as the text of a URL, not as a file's contents.
        parsed = Url::parse(std::string(data->begin(), data->end()));
    } else if (const auto* text = std::get_if<std::string>(&loaded)) {
        parsed = Url::parse(*text);
    }
    // A NUL inside a path would cut it short where the file system reads it.
    if (parsed && parsed->isFileUrl() && parsed->path().find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return parsed;
}

void DockBarDrops::copy(const std::vector<Url>& urls, const Url& folder) {
    std::vector<Url> destinations;
    for (const auto& url : urls) {
        // A source that yields no usable name is logged and skipped, and the remaining files are
        // still copied.
        const auto name = FolderCopier::destinationName(url);
        if (!name) {
            Logger::dock().error("Could not copy %s into folder: %s.", url.lastPathComponent(),
                                 std::string("The name can’t be used in a folder."));
            continue;
        }
        const std::filesystem::path destination = folder.filePath() / *name;
        if (const auto error = FolderCopier::copy(url.filePath(), destination)) {
            Logger::dock().error("Could not copy %s into folder: %s.", *name, *error);
        }
        destinations.push_back(Url::fileUrl(destination));
    }
    // When no source had a usable name there is nothing to select, so the file manager is left
    // alone.
    if (!destinations.empty()) {
        Platform::current().workspace().activateFileViewerSelectingUrls(destinations);
    }
}

bool DockBarDrops::isApplication(const Url& url) {
    // Lowercased first, so "Notes.APP" counts as well as "Notes.app".
    const std::string extension = asciiLowercased(url.pathExtension());
    return extension == "app" || extension == "desktop";
}

std::optional<std::string> DockBarDrops::rowAt(const DockBarLayout& layout, Point point) {
    for (const auto& row : layout.rows) {
        // A point over a separator gives the same nullopt as a point outside every row.
        if (row.kind != DockBarLayout::Row::Kind::separator && row.frame.contains(point)) {
            return row.id;
        }
    }
    return std::nullopt;
}

} // namespace korvane
