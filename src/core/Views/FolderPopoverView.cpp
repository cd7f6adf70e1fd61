/*
 * Computes what a folder's popover shows, its sizes, cells, menus and drop ring, and carries out
 * the edits made in it. Renaming, removing and dropping files all go through a target: it reads
 * the item, changes that copy and commits it whole to the update handler. Reading at the moment of
 * the change keeps edits made since the popover was built.
 */
#include "Views/FolderPopoverView.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/Text.hpp"
#include "Models/DockPalette.hpp"
#include "Views/DockBarDrops.hpp"
#include "Views/FolderDropCollector.hpp"

#include <algorithm>

namespace korvane {
namespace {

// The icon's share of the dock's icon size, and the smallest icon that stays recognisable.
constexpr double cellSizeRatio = 0.85;
constexpr double minimumCellSize = 36;
// Room beside each column for its label.
constexpr double columnMargin = 16;
constexpr double widthMargin = 12;

} // namespace

FolderPopoverView::FolderPopoverView(DockItem item, DockStyle style, UpdateHandler onUpdate,
                                     CurrentItem currentItem)
    : item(std::move(item))
    , style(std::move(style))
    , onUpdate(std::move(onUpdate))
    , currentItem(std::move(currentItem)) {}

std::string FolderPopoverView::folderName() const {
    // An item that is no stack has no name to point to and gives an empty one.
    const std::string* name = item.kind.stackName();
    return name != nullptr ? *name : std::string();
}

double FolderPopoverView::cellSize() const {
    // An icon size of 60 gives 51 points; one of 40 would give 34 and is raised to 36.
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
    // Scales the accent's own alpha, so an accent that is already translucent stays proportionally
    // fainter.
    accent.alpha *= dropRingOpacity;
    return accent;
}

// A blank draft leaves the old name in place. Otherwise only the kind is replaced, so the children
// just read are kept.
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
    // The target is captured by value, so the files can still be added if this view is gone when
    // the loads end. No second log line is given, so a loaded value that names no file is skipped
    // silently.
    return DropURLCollector::collectFiles<FolderDropCollector>(
        providers, loop, {"Folder drop failed: %s."}, DockBarDrops::url,
        [drop = target()](std::vector<Url> urls) { drop.append(urls); });
}

void FolderPopoverView::append(const std::vector<Url>& urls) {
    target().append(urls);
}

void FolderPopoverView::remove(const DockItem& child) {
    target().remove(child.id());
}

std::optional<FolderPopoverView::EmptyState> FolderPopoverView::emptyState() const {
    return children().empty() ? std::optional(EmptyState{}) : std::nullopt;
}

std::vector<FolderCell> FolderPopoverView::cells() const {
    std::vector<FolderCell> cells;
    cells.reserve(children().size());
    for (const DockItem& child : children()) {
        // The action holds the child's identifier and a target, not the view, and looks the child
        // up again when it runs.
        cells.push_back({child, cellSize(), [change = target(), id = child.id()] { change.remove(id); }, {}});
    }
    return cells;
}

std::vector<FolderPopoverView::MenuEntry> FolderPopoverView::menu(const DockItem& child) {
    std::vector<MenuEntry> entries{{CellAction::open, "Open"}};
    // Only a child with a file URL has something to reveal.
    if (child.fileURL()) {
        entries.push_back({CellAction::reveal, "Reveal in Finder"});
    }
    entries.push_back({CellAction::remove, "Remove"});
    return entries;
}

void FolderPopoverView::perform(CellAction action, const DockItem& child) {
    performChildItemAction(action, child, [this](const DockItem& c) { remove(c); });
}

void FolderPopoverView::Target::remove(const Uuid& child) const {
    auto changed = read();
    if (!changed) {
        return;
    }
    // Matches by identifier, so a child that moved is still found. If none matches, the item is
    // committed with its children unchanged.
    std::erase_if(changed->children, [&](const DockItem& c) { return c.id() == child; });
    commit(*changed);
}

std::optional<DockItem> FolderPopoverView::Target::read() const {
    // With a reader set, its answer is final: none means the edit is dropped, not applied to the
    // held item. The held item serves only when there is no reader.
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
    // The children are moved out, extended and assigned back, so the rest of the item stays as it
    // was read.
    changed->children = DockBarDrops::appendingChildren(std::move(changed->children), urls,
                                                        DockBarDrops::ChildKinds::applicationsAndFiles);
    commit(*changed);
}

} // namespace korvane
