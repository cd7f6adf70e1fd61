#include "Views/FolderPopoverView.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/Text.hpp"
#include "Models/DockPalette.hpp"
#include "Views/DockBarDrops.hpp"
#include "Views/DropURLCollector.hpp"

#include <algorithm>

namespace korvane {
namespace {

// The icon's share of the dock's icon size, and the smallest icon that stays recognisable.
constexpr double cellSizeRatio = 0.85;
constexpr double minimumCellSize = 36;
// Room beside each column for its label.
constexpr double columnMargin = 16;
constexpr double widthMargin = 12;

// A loaded value as the location of a file: a URL, or data holding one.
std::optional<Url> fileLocation(const ItemProvider::Item& loaded) {
    std::optional<Url> parsed;
    if (const auto* url = std::get_if<Url>(&loaded)) {
        parsed = *url;
    } else if (const auto* data = std::get_if<Bytes>(&loaded)) {
        parsed = Url::parse(std::string(data->begin(), data->end()));
    }
    if (!parsed || !parsed->isFileUrl()) {
        return std::nullopt;
    }
    return DockBarDrops::url(*parsed);
}

} // namespace

FolderPopoverView::FolderPopoverView(DockItem item, DockStyle style, UpdateHandler onUpdate,
                                     CurrentItem currentItem)
    : item(std::move(item))
    , style(std::move(style))
    , onUpdate(std::move(onUpdate))
    , currentItem(std::move(currentItem)) {}

std::string FolderPopoverView::folderName() const {
    const std::string* name = item.kind.stackName();
    return name != nullptr ? *name : std::string();
}

double FolderPopoverView::cellSize() const {
    return std::max(style.resolvedIconSize() * cellSizeRatio, minimumCellSize);
}

double FolderPopoverView::popoverWidth() const {
    return (cellSize() + columnMargin) * columnCount + widthMargin;
}

std::optional<Color> FolderPopoverView::dropRingColor() const {
    if (!isDropTargeted) {
        return std::nullopt;
    }
    Color accent = style.palette().accent;
    accent.alpha *= dropRingOpacity;
    return accent;
}

void FolderPopoverView::commitName() {
    const std::string name = trimmingWhitespaceAndNewlines(nameDraft);
    if (name.empty()) {
        return;
    }
    const Target change = target();
    auto changed = change.read();
    if (!changed) {
        return;
    }
    changed->kind = DockItem::Kind::stack(name);
    change.commit(*changed);
}

bool FolderPopoverView::receive(const std::vector<std::shared_ptr<ItemProvider>>& providers,
                                Scheduler& loop) {
    std::vector<std::shared_ptr<ItemProvider>> kept;
    std::copy_if(providers.begin(), providers.end(), std::back_inserter(kept), [](const auto& provider) {
        return provider && provider->hasItemConformingTo(ItemProvider::fileURLType);
    });
    if (kept.empty()) {
        return false;
    }
    auto collector = std::make_shared<DropURLCollector>(kept.size());
    const Target drop = target();
    for (const auto& provider : kept) {
        provider->loadItem(ItemProvider::fileURLType,
                           [collector, drop, &loop](std::optional<ItemProvider::Item> loaded,
                                                    std::optional<std::string> error) {
                               if (error) {
                                   Logger::dock().error("Folder drop failed: %s.", *error);
                               } else if (const auto url = loaded ? fileLocation(*loaded) : std::nullopt) {
                                   collector->add(*url);
                               }
                               if (collector->finishOne()) {
                                   loop.post([collector, drop] { drop.append(collector->drain()); });
                               }
                           });
    }
    return true;
}

void FolderPopoverView::append(const std::vector<Url>& urls) {
    target().append(urls);
}

void FolderPopoverView::remove(const DockItem& child) {
    const Target change = target();
    auto changed = change.read();
    if (!changed) {
        return;
    }
    std::erase_if(changed->children, [&](const DockItem& c) { return c.id() == child.id(); });
    change.commit(*changed);
}

std::vector<FolderPopoverView::MenuEntry> FolderPopoverView::menu(const DockItem& child) {
    std::vector<MenuEntry> entries{{CellAction::open, "Open"}};
    if (child.fileURL()) {
        entries.push_back({CellAction::reveal, "Reveal in Finder"});
    }
    entries.push_back({CellAction::remove, "Remove", true});
    return entries;
}

void FolderPopoverView::perform(CellAction action, const DockItem& child) {
    performChildItemAction(action, child, [this](const DockItem& c) { remove(c); });
}

std::optional<DockItem> FolderPopoverView::Target::read() const {
    return currentItem ? currentItem() : std::optional(item);
}

void FolderPopoverView::Target::commit(const DockItem& changed) const {
    if (onUpdate) {
        onUpdate(changed);
    }
}

void FolderPopoverView::Target::append(const std::vector<Url>& urls) const {
    if (urls.empty()) {
        return;
    }
    // Read when the drop has finished loading, not when it began: what landed in between stays.
    auto changed = read();
    if (!changed) {
        return;
    }
    changed->children = DockBarDrops::appendingChildren(std::move(changed->children), urls,
                                                        DockBarDrops::ChildKinds::applicationsAndFiles);
    commit(*changed);
}

} // namespace korvane
