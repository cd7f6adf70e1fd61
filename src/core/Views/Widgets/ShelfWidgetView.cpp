/*
 * Lays out the newest files of a shelf item and turns drops, removals and clearing into changed
 * copies of that item. Each change goes through a Target: it reads the current record, builds a
 * new list of children and commits it, which calls onUpdate only if the list differs. The view's
 * own item is not altered by a change, so what it shows follows only when the host supplies a new
 * record. Kept icons are made by appear() and pass from view to view through carryOn().
 */
#include "Views/Widgets/ShelfWidgetView.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/Rounding.hpp"
#include "Views/DockBarDrops.hpp"
#include "Views/DockWidgetTile.hpp"
#include "Views/Widgets/ShelfDropCollector.hpp"

#include <algorithm>
#include <set>

namespace korvane {
namespace {

// The tile shows this many of the newest files; the rest are counted in the overflow label.
constexpr std::size_t stackedCount = 3;
constexpr double stackedIconRatio = 0.6;
// Neighbouring icons overlap by a good third, so three fit in the tile.
constexpr double stackOverlapRatio = 0.36;
constexpr double contentSpacingRatio = 0.1;
constexpr double overflowFontRatio = 0.26;
constexpr double minimumOverflowFontSize = 8;
constexpr double emptyTrayRatio = 0.42;
constexpr double highlightDuration = 0.15;

DockItem stagedFile(const Url& url) {
    return DockItem(DockItem::Kind::file(url), std::nullopt, std::nullopt);
}

} // namespace

ShelfWidgetView::ShelfWidgetView(DockItem item, DockStyle style, DockEdge edge, UpdateHandler onUpdate,
                                 CurrentItem currentItem)
    : item(std::move(item))
    , style(std::move(style))
    , edge(edge)
    , onUpdate(std::move(onUpdate))
    , currentItem(std::move(currentItem)) {}

// Children without a file URL are left out here, yet they still count towards the capacity in
// append().
std::vector<DockItem> ShelfWidgetView::files() const {
    std::vector<DockItem> list;
    for (const auto& child : item.children) {
        if (child.fileURL()) {
            list.push_back(child);
        }
    }
    return list;
}

std::vector<DockItem> ShelfWidgetView::stackedFiles() const {
    auto list = files();
    // New files are added at the end, so the front is cut: of five files the first two go, and
    // overflowCount() gives 2.
    if (list.size() > stackedCount) {
        list.erase(list.begin(), list.end() - stackedCount);
    }
    return list;
}

std::size_t ShelfWidgetView::overflowCount() const {
    return files().size() - stackedFiles().size();
}

double ShelfWidgetView::stackedIconSize() const {
    return style.resolvedIconSize() * stackedIconRatio;
}

double ShelfWidgetView::stackSpacing() const {
    // For a tile icon size of 50 the stacked icons are 30 and the spacing is -10.8, so each icon
    // starts 19.2 after the one before.
    return -(stackedIconSize() * stackOverlapRatio);
}

double ShelfWidgetView::contentSpacing() const {
    return style.resolvedIconSize() * contentSpacingRatio;
}

ShelfWidgetView::StackLayout ShelfWidgetView::stackLayout(const Rect& bounds, double overflowWidth) const {
    const double inset = DockWidgetTile::contentInset(style);
    const Rect content = bounds.insetBy(inset, inset);
    const std::size_t count = stackedFiles().size();
    const double icon = stackedIconSize();
    const double step = icon + stackSpacing();
    const bool overflow = overflowCount() > 0;
    const double labelWidth = overflow ? overflowWidth : 0;
    // The count is unsigned, so count - 1 would wrap round to a huge number for an empty stack.
    const double stackWidth = count == 0 ? 0 : icon + step * static_cast<double>(count - 1);
    const double total = stackWidth + (overflow ? contentSpacing() + labelWidth : 0);
    const double left = content.midX() - total / 2;
    const double top = content.midY() - icon / 2;
    StackLayout layout;
    for (std::size_t i = 0; i < count; ++i) {
        layout.icons.emplace_back(left + step * static_cast<double>(i), top, icon, icon);
    }
    // Without overflow this is a rectangle of no width, and neither it nor the spacing shifts the
    // stack.
    layout.overflow =
        Rect(left + stackWidth + contentSpacing(), content.minY(), labelWidth, content.height());
    return layout;
}

std::optional<std::size_t> ShelfWidgetView::StackLayout::indexAt(Point point) const {
    // The oldest lies on top, and comes first.
    for (std::size_t i = 0; i < icons.size(); ++i) {
        if (icons[i].contains(point)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<DockWidgetTooltip::Tip> ShelfWidgetView::tooltipAt(const StackLayout& layout,
                                                                 const Rect& bounds, Point point) const {
    // Tests the files rather than the layout, as the layout's icon list alone does not say why
    // nothing was hit.
    if (files().empty()) {
        return DockWidgetTooltip::Tip{emptyTrayTooltip, bounds};
    }
    // The index is used in both the layout and stackedFiles(), so the layout must have been made
    // from the item as it is now.
    const auto index = layout.indexAt(point);
    if (!index) {
        return std::nullopt;
    }
    return DockWidgetTooltip::Tip{stackedFiles()[*index].label(), layout.icons[*index]};
}

void ShelfWidgetView::appear() {
    if (!icons_) {
        icons_ = std::make_unique<TileIcons>(AppIconOverrideStore::shared());
    }
    icons_->appear(stackedFiles());
}

// Takes the icons out of `previous`, whose stackedIcon() then returns empty images. If the earlier
// view never appeared there is nothing to take over, and appear() makes the icons later.
void ShelfWidgetView::carryOn(ShelfWidgetView& previous) {
    isDropTargeted = previous.isDropTargeted;
    showsContents = previous.showsContents;
    icons_ = std::move(previous.icons_);
    if (icons_) {
        icons_->show(stackedFiles());
    }
}

Image ShelfWidgetView::stackedIcon(std::size_t index) const {
    return icons_ ? icons_->icon(index) : Image();
}

std::vector<ShelfFileIcon> ShelfWidgetView::stackedIcons() const {
    std::vector<ShelfFileIcon> icons;
    for (DockItem& file : stackedFiles()) {
        // One entry is added per pass, so the size before the push is the index of the current
        // file.
        icons.push_back({std::move(file), stackedIconSize(), stackedIcon(icons.size())});
    }
    return icons;
}

ShelfFileIcon ShelfWidgetView::fileRowIcon(const DockItem& child) {
    // Resolved at each call, unlike the stack's icons, which are kept.
    return {child, fileRowIconSize, child.resolvedIcon()};
}

int ShelfWidgetView::stackingOrder(std::size_t index) const {
    // Three files get 3, 2 and 1, so the first is drawn on top, in agreement with the
    // front-to-back search in indexAt(). Both numbers are made signed before the subtraction.
    return static_cast<int>(stackedFiles().size()) - static_cast<int>(index);
}

std::string ShelfWidgetView::overflowText() const {
    return "+" + std::to_string(overflowCount());
}

double ShelfWidgetView::overflowFontSize() const {
    // For an icon size of 25 the ratio gives 6.5, so the minimum of 8 applies.
    return std::max(minimumOverflowFontSize, nearest(style.resolvedIconSize() * overflowFontRatio));
}

double ShelfWidgetView::emptyTrayFontSize() const {
    return style.resolvedIconSize() * emptyTrayRatio;
}

// The arrow sits on the side of the popover's tile opposite the dock's screen edge: a dock at the
// bottom gives the top.
ShelfWidgetView::ArrowEdge ShelfWidgetView::popoverArrowEdge() const {
    switch (edge) {
    case DockEdge::top:
        return ArrowEdge::bottom;
    case DockEdge::left:
        return ArrowEdge::trailing;
    case DockEdge::bottom:
        return ArrowEdge::top;
    case DockEdge::right:
        return ArrowEdge::leading;
    }
    return ArrowEdge::top;
}

std::string ShelfWidgetView::accessibilityLabel() const {
    const auto count = files().size();
    return count == 0 ? "Shelf, empty" : "Shelf, " + std::to_string(count) + " files";
}

std::string ShelfWidgetView::popoverCountText() const {
    return std::to_string(files().size()) + " of " + std::to_string(capacity);
}

double ShelfWidgetView::highlightAnimationDuration() const {
    return reduceMotion ? 0 : highlightDuration;
}

bool ShelfWidgetView::receive(const std::vector<std::shared_ptr<ItemProvider>>& providers, Scheduler& loop) {
    // The callback captures a Target by value instead of this view, so that it stays valid if the
    // view is gone when the loads end. The record itself is read later, inside append().
    return DropURLCollector::collectFiles<ShelfDropCollector>(
        providers, loop, {"Shelf drop failed: %s.", "Shelf drop item could not be converted to a URL."}, url,
        [drop = target()](std::vector<Url> urls) { drop.append(urls); });
}

std::optional<Url> ShelfWidgetView::url(const ItemProvider::Item& loaded) {
    // A shelf reads a dragged file as the bar does.
    return DockBarDrops::url(loaded);
}

void ShelfWidgetView::append(const std::vector<Url>& urls) {
    target().append(urls);
}

void ShelfWidgetView::remove(const DockItem& child) {
    const Target change = target();
    const auto base = change.read();
    // No record means the dock or shelf is gone, and the removal is dropped.
    if (!base) {
        return;
    }
    auto children = base->children;
    // Matched by identifier; when no child has it, the list stays equal and commit() does nothing.
    std::erase_if(children, [&](const DockItem& c) { return c.id() == child.id(); });
    change.commit(*base, std::move(children));
}

void ShelfWidgetView::clearAll() {
    const Target change = target();
    if (const auto base = change.read()) {
        change.commit(*base, {});
    }
    // Done even when there was no record to change.
    showsContents = false;
}

void ShelfWidgetView::perform(FileAction action, const DockItem& child) {
    performChildItemAction(action, child, [this](const DockItem& c) { remove(c); });
}

std::optional<DockItem> ShelfWidgetView::Target::read() const {
    // The stored copy is used only when no reader was given. A reader that returns nothing is not
    // replaced by that copy, or a change could bring back a shelf that has gone.
    return currentItem ? currentItem() : std::optional(item);
}

void ShelfWidgetView::Target::append(const std::vector<Url>& urls) const {
    if (urls.empty()) {
        return;
    }
    // Read now, when the drop has finished loading, not when it began: a removal or another drop
    // that landed in between stays.
    const auto base = read();
    if (!base) {
        return;
    }
    std::set<Url> known;
    for (const auto& child : base->children) {
        if (const auto fileUrl = child.fileURL()) {
            known.insert(fileUrl->standardized());
        }
    }
    auto children = base->children;
    for (const auto& url : urls) {
        const Url standardized = url.standardized();
        // The insertion fails for a file already on the shelf and for one repeated within the same
        // drop. Comparing standardized URLs lets two spellings of one location count as the same
        // file, and the existing child keeps its place.
        if (known.insert(standardized).second) {
            children.push_back(stagedFile(standardized));
        }
    }
    // Eleven children and three new files make 14, so the first two go. A drop of more than twelve
    // new files loses its own earliest ones as well.
    if (children.size() > capacity) {
        children.erase(children.begin(), children.end() - static_cast<std::ptrdiff_t>(capacity));
    }
    commit(*base, std::move(children));
}

void ShelfWidgetView::Target::commit(const DockItem& base, std::vector<DockItem> children) const {
    // A drop of nothing but known files ends here, without an update to the host.
    if (children == base.children) {
        return;
    }
    DockItem changed = base;
    changed.children = std::move(children);
    const auto count = static_cast<long>(changed.children.size());
    if (onUpdate) {
        onUpdate(changed);
    }
    Logger::dock().info("Shelf holds %ld file(s).", count);
}

} // namespace korvane
