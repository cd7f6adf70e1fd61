/*
 * Turns one dock's configuration into what its bar shows and answers the pointer, clicks, drags
 * and drops on it. Construction fixes the rows, their places along the bar and their running dots;
 * layout() computes frames from these for a view size and a moment. What must outlive a view, such
 * as the hover, drags and each cell's icon, sits in the shared DockBarState, so a new view over
 * the same state carries on from the last. Input handlers change that state or the panel's
 * presentation, and showsCurrentState() tells whether the fixed rows still hold.
 */
#include "Views/DorezOrozView.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/Text.hpp"
#include "Platform/Platform.hpp"
#include "Services/Analytics.hpp"
#include "Services/MochlingStore.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/SpaceMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "Utilities/StandardizedUrlSet.hpp"
#include "Views/DockPanelPresentation.hpp"
#include "Views/DockPreviewPresenter.hpp"
#include "Views/DockWidgetTile.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace korvane {
namespace {

// Multiplies the alpha instead of replacing it, so a translucent colour stays translucent: alpha
// 0.5 at opacity 0.4 gives 0.2.
Color withOpacity(Color color, double opacity) {
    color.alpha *= opacity;
    return color;
}

// The values are matched by position, so their order must follow the declaration of
// DockBarMenus::Services.
DockBarMenus::Services menuServices(const DorezOrozView::Environment& env) {
    Platform& platform = Platform::current();
    return {env.registry,          env.presentation,  env.iconOverrides,  platform.workspace(),
            platform.loginItems(), platform.bundle(), platform.dialogs(), platform.shellHost()};
}

bool hasPreviews(const DockDisplayItems::Row& row) {
    if (row.isSeparator() || row.widget()) {
        return false;
    }
    return row.dockItem().kind.tag() == DockItem::Kind::Tag::app;
}

} // namespace

// An id that no longer names a row gives an empty menu.
DockMenu DorezOrozView::itemContextMenu(const std::string& rowID) const {
    const Row* row = findRow(rowID);
    return row != nullptr ? menus_.itemContextMenu(*row) : DockMenu();
}

// The initialisers read config_ and env_, not the parameters, because config has been moved from
// by then. Members are initialised in the order of their declaration, so config_, env_ and state_
// must stay declared ahead of what reads them, and drops_ ahead of menus_, whose callback holds a
// copy of it.
DorezOrozView::DorezOrozView(DockConfiguration config, Environment environment,
                             std::shared_ptr<DockBarState> state)
    : config_(std::move(config))
    , env_(environment)
    , state_(std::move(state))
    , edits_(env_.registry, config_.id(), config_.name)
    , drops_(env_.registry, config_.id(), config_.name, env_.loop)
    , menus_(menuServices(env_), config_.id(), config_.name,
             [drops = drops_](const Url& url) { drops.addItem(url); })
    , palette_(config_.style.palette())
    , rows_(liveRows(config_, env_.runningApps, env_.systemDock)) {
    // The flag lives in the shared state, so the notice appears once and not again for each view
    // built over that state.
    if (config_.items.size() > DockDisplayItems::maximumShownItems && !state_->reportedHiddenItems) {
        state_->reportedHiddenItems = true;
        Logger::dock().notice(
            "Dock %s holds %ld items; it shows the first %ld and keeps the others in its file.",
            config_.id().uuidString(), static_cast<long>(config_.items.size()),
            static_cast<long>(DockDisplayItems::maximumShownItems));
    }
    const auto running = runningForDots();
    const DockStyle& style = config_.style;
    auto motionRows = std::make_shared<DockBarMotion::Rows>();
    motionRows->ids.reserve(rows_.size());
    motionRows->positions.reserve(rows_.size());
    places_.reserve(rows_.size());
    running_.reserve(rows_.size());
    // Starts with one empty label per row; rowView() fills a label when its row is first laid out,
    // so rows outside the view cost nothing.
    labels_.resize(rows_.size());
    double start = 0;
    for (const auto& row : rows_) {
        const std::string id = row.id();
        motionRows->ids.push_back(id);
        const double length = row.mainAxisLength(style, orientation());
        // Places count from the start of the first row, while the motion's positions also include
        // the bar's end padding. With spacing 8, rows of length 48, 12 and 48 start at 0, 56 and
        // 76; with padding 10 their positions are 10, 66 and 86.
        places_.push_back({start, length});
        motionRows->positions.push_back(style.chromeHorizontalPadding() + start);
        start += length + style.resolvedIconSpacing();
        // Separators and widgets have no dot but still add a false, so that running_ keeps the
        // same indexes as rows_.
        if (row.isSeparator()) {
            running_.push_back(false);
            continue;
        }
        DockBarState::Row& entry = state_->row(id);
        const DockItem item = row.dockItem();
        // An entry without an item has not been shown by an earlier view over this state. Both
        // flags must be worked out before the new item is stored in the entry below, or each row
        // would look old and unchanged.
        const bool isNew = !entry.item.has_value();
        const bool changed = !isNew && !(*entry.item == item);
        entry.item = item;
        const bool removable = row.isRemovable() && !row.widget();
        // The callback holds its own copies of the edits and the row, so it does not depend on
        // this view still existing. Rows that cannot be dragged out get an empty one, which also
        // replaces a callback left by an earlier view.
        entry.dockDragToRemove(config_.dockEdge, removable,
                               removable
                                   ? std::function<void()>([edits = edits_, row] { edits.removeRow(row); })
                                   : std::function<void()>());
        if (row.widget()) {
            running_.push_back(false);
            continue;
        }
        DockItemView itemCell = cell(row, id);
        running_.push_back(itemCell.showsRunningIndicator(running));
        itemCell.updateRunningDot(running_.back(), isNew);
        // A row new to the state makes its entrance; a known one keeps its cell state and gets a
        // new icon only when its item or the icon's source changed.
        if (isNew) {
            itemCell.appear();
        } else if (changed || !item.resolvedIconIsCurrent(entry.cell->resolvedIcon)) {
            // An item's entry or file installed, replaced or removed brings its new icon.
            itemCell.refreshIcon();
        }
    }
    // Has to wait until the loop has gathered the ids of all rows, since the list it is given
    // decides what is kept.
    state_->keepOnly(motionRows->ids);
    rowIndex_.reserve(rows_.size());
    for (std::size_t i = 0; i < motionRows->ids.size(); ++i) {
        rowIndex_.emplace(motionRows->ids[i], i); // the first of a repeated id, as a search finds it
    }
    motionRows_ = std::move(motionRows);
    metrics_ = metrics(rows_, config_);
}

std::vector<RunningApplication> DorezOrozView::runningForDots() const {
    // Listed once for all cells, and only when dots show: listing is a scan of the processes.
    return config_.style.showRunningIndicator ? Platform::current().workspace().runningApplications()
                                              : std::vector<RunningApplication>();
}

// Compares what the constructor recorded with the present: first the rows themselves, then each
// row's dot and icon. The cheap answer comes first, and the row-by-row checks can rely on equal
// indexes because rows_, running_ and the ids were filled together. A dock with a widget row gives
// false in every case.
bool DorezOrozView::showsCurrentState() const {
    if (liveRows(config_, env_.runningApps, env_.systemDock) != rows_) {
        return false;
    }
    const auto running = runningForDots();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (row.widget()) {
            return false; // a widget shows what it reads elsewhere: it gets a new view as before
        }
        if (!row.isSeparator() &&
            cell(row, motionRows_->ids[i]).showsRunningIndicator(running) != running_[i]) {
            return false;
        }
        if (!row.isSeparator() &&
            !row.dockItem().resolvedIconIsCurrent(state_->row(row.id()).cell->resolvedIcon)) {
            return false;
        }
    }
    return true;
}

// Builds the rows from three sources: the dock's shown items, the system Dock's applications when
// the dock mirrors them, and running applications. The first two go into alreadyShown, which is
// handed to the running-apps monitor so that an application with an icon is not listed a second
// time. Items beyond the display limit are not in that set.
std::vector<DorezOrozView::Row> DorezOrozView::liveRows(const DockConfiguration& config,
                                                        const RunningAppsMonitor& runningApps,
                                                        const SystemDockReader& systemDock) {
    // A static empty list gives the reference below something lasting to bind to, without copying
    // the system Dock's list in the other case.
    static const std::vector<Url> none;
    const std::vector<Url>& systemDockApps =
        config.showsSystemDockApps() ? *systemDock.persistentAppURLs : none;
    const auto shown = DockDisplayItems::shownItems(config);
    StandardizedUrlSet alreadyShown;
    alreadyShown.reserve(shown.size() + systemDockApps.size());
    for (const auto& item : shown) {
        if (item.kind.tag() == DockItem::Kind::Tag::app) {
            alreadyShown.insert(*item.kind.target());
        }
    }
    for (const auto& url : systemDockApps) {
        alreadyShown.insert(url);
    }
    return DockDisplayItems::rows(config, systemDockApps, runningApps.runningApps(config, alreadyShown));
}

// A square with the side of an icon that touches the point with the middle of one side and extends
// away from the dock's edge, in coordinates whose y grows upwards. For a bottom dock, the point
// (100, 10) and side 48 give x 76 to 124 and y 10 to 58; for a top dock the square hangs below the
// point instead.
Rect DorezOrozView::previewAnchor(Point p, DockEdge edge, double s) {
    switch (edge) {
    case DockEdge::top:
        return {p.x - s / 2, p.y - s, s, s};
    case DockEdge::left:
        return {p.x, p.y - s / 2, s, s};
    case DockEdge::bottom:
        return {p.x - s / 2, p.y, s, s};
    case DockEdge::right:
        return {p.x - s, p.y - s / 2, s, s};
    }
    return {};
}

DockDisplayMetrics DorezOrozView::metrics(const std::vector<Row>& rows, const DockConfiguration& config) {
    const Orientation orientation = config.effectiveOrientation();
    DockDisplayMetrics m = DockDisplayItems::metrics(rows, config.style, orientation);
    if (rows.empty() && config.items.empty() && orientation.isHorizontal()) {
        // The empty state's text needs more than one icon cell.
        m.contentLength = std::max(m.contentLength, emptyStateMinimumWidth);
    }
    return m;
}

bool DorezOrozView::isCollapsed() const {
    return config_.behavior.isCollapsed(*env_.presentation.isExpanded);
}

Color DorezOrozView::barShadowColor() const {
    const auto glow = config_.style.glowColor();
    return glow ? withOpacity(*glow, barShadowOpacity) : plainShadowColor;
}

double DorezOrozView::barShadowRadius() const {
    return config_.style.glowColor() ? glowShadowRadius : plainShadowRadius;
}

// The edge opposite the dock's own, facing the inside of the display.
DockEdge DorezOrozView::folderArrowEdge() const {
    switch (config_.dockEdge) {
    case DockEdge::top:
        return DockEdge::bottom;
    case DockEdge::left:
        return DockEdge::right;
    case DockEdge::bottom:
        return DockEdge::top;
    case DockEdge::right:
        return DockEdge::left;
    }
    return DockEdge::top;
}

// Fills the bar between its paddings but is at least as long as an icon: a thickness of 80 with
// paddings of 6 gives 68, while a thickness of 50 with the same paddings and an icon of 48 gives
// 48, not 38.
double DorezOrozView::separatorLength() const {
    const DockStyle& style = config_.style;
    return std::max(style.resolvedIconSize(),
                    style.chromeThickness() - style.chromeTopPadding() - style.chromeBottomPadding());
}

SeparatorView DorezOrozView::separatorView() const {
    return SeparatorView(orientation(), separatorLength(), palette_.separator);
}

// Both must be empty. A dock without items of its own can still have rows from the system Dock or
// from running applications, and then the empty state would cover them.
bool DorezOrozView::showsEmptyState() const {
    return config_.items.empty() && rows_.empty();
}

// The side where room is kept for magnified icons, away from the dock's edge. The orientation
// decides first, so the result always lies across the bar: a horizontal bar gets top or bottom,
// whichever edge is configured.
DockEdge DorezOrozView::spacerSide() const {
    if (orientation().isHorizontal()) {
        return config_.dockEdge == DockEdge::top ? DockEdge::bottom : DockEdge::top;
    }
    return config_.dockEdge == DockEdge::right ? DockEdge::left : DockEdge::right;
}

// Only folders get an action of their own; the empty function marks the others. The action holds
// the presentation's address and the id, not this view, so it works after the view is replaced as
// long as the presentation lives.
std::function<void()> DorezOrozView::activationFor(const Row& row) const {
    const DockItem* item = row.kind.item();
    if (item == nullptr || !item->isFolder()) {
        return {};
    }
    return [presentation = &env_.presentation, id = item->id()] { presentation->openFolderItemID = id; };
}

// Makes a short-lived cell around the row's lasting state, with the callbacks wired. Hover, clicks
// and icon updates go through such cells, and what they change is found again by the next cell
// built for the same id.
DockItemView DorezOrozView::cell(const Row& row, const std::string& id) const {
    std::function<void()> onRemove; // only the dock's own items can be removed
    if (row.isRemovable()) {
        onRemove = [edits = edits_, row] { edits.removeRow(row); };
    }
    return DockItemView(row.dockItem(), config_.style, orientation(), config_.dockEdge,
                        state_->hoveredItemID == id, true, std::move(onRemove), activationFor(row),
                        {state_->row(id).cell, &env_.loop, state_->needsDisplayLater()});
}

// The variant for drawing: the same looks and state as cell(), but with no removal, activation or
// redraw callback, since laying out a frame needs none of them. It must get the same style, edge
// and hover as cell(), or the drawn icon would differ from the one that answers input.
DockItemView DorezOrozView::drawnCell(const Row& row, const std::string& id,
                                      const std::shared_ptr<DockItemView::State>& state) const {
    return DockItemView(row.dockItem(), config_.style, orientation(), config_.dockEdge,
                        state_->hoveredItemID == id, true, {}, {}, {state, &env_.loop, {}});
}

// The pointer leads into rows_ and is valid no longer than this view; null means the id has no
// row, which callers must expect from late input events.
const DorezOrozView::Row* DorezOrozView::findRow(const std::string& id) const {
    const auto it = rowIndex_.find(id);
    return it == rowIndex_.end() ? nullptr : &rows_[it->second];
}

} // namespace korvane

namespace korvane {
namespace {

// Cuts off what lies outside the view: a bar from x -50 to 450 in a view 400 wide becomes 0 to
// 400.
Rect visiblePart(const Rect& rect, Size view) {
    return rect.intersection({0, 0, view.width, view.height});
}

Rect centred(Point centre, Size size) {
    return {centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height};
}

// Scaled about its centre and faded while it comes and goes.
void placeRunningDot(DockBarLayout::Cell& cell, double presence) {
    // A dot that is fully gone has no frame at all, and its opacity returns to the default of 1.
    if (presence <= 0) {
        cell.runningDot.reset();
        cell.runningDotOpacity = 1;
        return;
    }
    // Size and opacity follow the same value: an indicator of 4 at presence 0.5 is drawn 2 wide at
    // half opacity, still around the same centre.
    const double side = DockItemView::indicatorSize * presence;
    cell.runningDot = centred(cell.runningDotCentre, {side, side});
    cell.runningDotOpacity = presence;
}

} // namespace

// Lays out the bar for one moment, either the collapse button alone or the full bar with its rows.
// The view is measured from its top left corner with y growing downwards. Row slides are read from
// the motion here, but the collapse transition is left to layout().
DockBarLayout DorezOrozView::barLayout(Size viewSize, Date now) const {
    const DockStyle& style = config_.style;
    const double s = style.resolvedIconSize();
    DockBarLayout out;
    out.viewSize = viewSize;
    out.chrome = style.chromeShape();
    out.shadow = {barShadowColor(), barShadowRadius(), {0, 6}};
    out.colorScheme = colorScheme();
    out.folderArrowEdge = folderArrowEdge();

    if (isCollapsed()) {
        // The button is a square of one icon plus the padding on both sides: 48 with paddings of 8
        // gives 64.
        const double side = s + 2 * style.chromeBottomPadding();
        out.barFrame = centred({viewSize.width / 2, viewSize.height / 2}, {side, side});
        DockBarLayout::CollapseButton button;
        button.frame = out.barFrame;
        button.symbolSize = collapseSymbolShare * s;
        button.symbolColor = palette_.label;
        if (state_->collapseTooltip.isShown() && !config_.name.empty()) {
            button.tooltip = config_.name;
        }
        button.accessibilityLabel =
            config_.name + ", collapsed. " +
            (config_.behavior.expandTrigger == DockBehavior::ExpandTrigger::click ? "Click" : "Hover") +
            " to expand.";
        button.ringOpacity = state_->isDropTargeted ? dropRingOpacity : 0;
        out.collapseButton = button;
        out.hitFrame = visiblePart(out.barFrame, viewSize);
        return out;
    }

    const bool horizontal = orientation().isHorizontal();
    const DockDisplayMetrics& m = metrics_;
    // Rows, the gaps between them and both end paddings: a content length of 160 with 2 gaps of 8
    // and paddings of 10 gives 160 + 16 + 20 = 196.
    const double mainLength =
        m.contentLength + m.gapCount * style.resolvedIconSpacing() + 2 * style.chromeHorizontalPadding();
    if (horizontal) {
        horizontalLayout(mainLength, out);
    } else {
        verticalLayout(mainLength, out);
    }
    // A bar longer than the view (more items than fit) is cut at the view's ends.
    out.hitFrame = visiblePart(out.barFrame.unionWith(out.spacerFrame), viewSize);
    out.dropRingOpacity = state_->isDropTargeted ? dropRingOpacity : 0;

    if (showsEmptyState()) {
        // A horizontal bar is widened for it; a vertical one keeps its width, and the empty state
        // takes the bar's whole width there (its text wraps) and the length of the one cell.
        const Size size =
            horizontal ? Size{emptyStateMinimumWidth, s} : Size{out.barFrame.width(), m.contentLength};
        out.emptyState = DockBarLayout::EmptyState{centred(out.barFrame.center(), size)};
    }
    iconBar(orientation(), m.contentLength, now, out);
    return out;
}

// Centres the bar together with its magnification space, not the bar alone. In a view 120 high, a
// thickness of 60 and an overflow of 30 start at (120 - 90) / 2 = 15: with the space on top it
// takes 15 to 45 and the bar 45 to 105; otherwise the bar takes 15 to 75. A bar longer than the
// view gets a negative x, so both ends stick out equally.
void DorezOrozView::horizontalLayout(double mainLength, DockBarLayout& out) const {
    const Size view = out.viewSize;
    const double thickness = config_.style.chromeThickness();
    const double overflow = config_.style.magnificationOverflow();
    const double top = (view.height - (overflow + thickness)) / 2;
    const double x = (view.width - mainLength) / 2;
    if (spacerSide() == DockEdge::top) {
        out.barFrame = {x, top + overflow, mainLength, thickness};
        out.spacerFrame = {0, top, view.width, overflow};
    } else {
        out.barFrame = {x, top, mainLength, thickness};
        out.spacerFrame = {0, top + thickness, view.width, overflow};
    }
}

// The same arrangement as horizontalLayout() with the axes exchanged: the space lies to the left
// or right of the bar and runs the full height of the view.
void DorezOrozView::verticalLayout(double mainLength, DockBarLayout& out) const {
    const Size view = out.viewSize;
    const double thickness = config_.style.chromeThickness();
    const double overflow = config_.style.magnificationOverflow();
    const double left = (view.width - (overflow + thickness)) / 2;
    const double y = (view.height - mainLength) / 2;
    if (spacerSide() == DockEdge::left) {
        out.barFrame = {left + overflow, y, thickness, mainLength};
        out.spacerFrame = {left, 0, overflow, view.height};
    } else {
        out.barFrame = {left, y, thickness, mainLength};
        out.spacerFrame = {left + thickness, 0, overflow, view.height};
    }
}

void DorezOrozView::iconBar(Orientation axis, double contentLength, Date now, DockBarLayout& out) const {
    const DockStyle& style = config_.style;
    const double endPadding = style.chromeHorizontalPadding();
    const double crossPadding = style.chromeTopPadding();
    const double thickness = style.chromeThickness();
    const Rect& bar = out.barFrame;
    // The inner area of the bar, rows placed along it one after the other.
    const Rect inner = axis.isHorizontal() ? Rect(bar.minX() + endPadding, bar.minY() + crossPadding,
                                                  contentLength, thickness - 2 * crossPadding)
                                           : Rect(bar.minX() + crossPadding, bar.minY() + endPadding,
                                                  thickness - 2 * crossPadding, contentLength);
    iconItems(inner, now, out);
}

// Lays out only the rows that can show in the view, in row order. Along the bar just the start of
// the inner area is used, with places_ giving the rest; across it, rows take its full extent.
void DorezOrozView::iconItems(const Rect& inner, Date now, DockBarLayout& out) const {
    const DockStyle& style = config_.style;
    const bool horizontal = orientation().isHorizontal();
    const double start = horizontal ? inner.minX() : inner.minY();
    const double viewLength = horizontal ? out.viewSize.width : out.viewSize.height;
    // A row draws past its slot along the bar by half of what its icon grows and by its badges:
    // a row this close to the view may show in it.
    const double reach = style.resolvedIconSize() * std::max(1.0, style.magnification);
    // With an icon of 48 and magnification 1.5 the reach is 72. If the rows start at -200, a row
    // at place 56 with length 48 ends at -96, or -24 with the reach, and is skipped.
    const auto endsBeforeView = [&](const Place& place) {
        return start + place.start + place.length + reach <= 0;
    };
    const auto startsBeforeViewEnds = [&](const Place& place) {
        return start + place.start - reach < viewLength;
    };
    // Relies on rowView() adding exactly one row in each of its branches, so that back() is the
    // row just made. The slide is added to the drag's offset and multiplied into the opacity,
    // leaving frame at the row's resting place.
    const auto layRow = [&](std::size_t index, const DockBarMotion::Slide& slide) {
        const Place& place = places_[index];
        const Rect frame = horizontal ? Rect(start + place.start, inner.minY(), place.length, inner.height())
                                      : Rect(inner.minX(), start + place.start, inner.width(), place.length);
        rowView(index, frame, now, out);
        DockBarLayout::Row& row = out.rows.back();
        (horizontal ? row.offset.width : row.offset.height) += slide.offset;
        row.opacity *= slide.opacity;
    };
    const DockBarMotion& motion = state_->motion;
    // While rows slide, their drawn positions need not be in order, so the binary search used at
    // rest would not work and each row is tested on its own.
    if (motion.isSliding()) {
        // A row may be drawn anywhere on its way: each is placed before it is laid out.
        for (std::size_t i = 0; i < places_.size(); ++i) {
            const DockBarMotion::Slide slide = motion.slide(i, now);
            Place drawn = places_[i];
            drawn.start += slide.offset;
            if (!endsBeforeView(drawn) && startsBeforeViewEnds(drawn)) {
                layRow(i, slide);
            }
        }
        return;
    }
    // At rest the rows in view are one run of them.
    const auto first = std::partition_point(places_.begin(), places_.end(), endsBeforeView);
    // Both searches need places_ sorted, which holds because the constructor places each row after
    // the previous one. The second can begin at first, since the rows before it are already out of
    // view.
    const auto end = std::partition_point(first, places_.end(), startsBeforeViewEnds);
    out.rows.reserve(static_cast<std::size_t>(end - first));
    for (auto it = first; it != end; ++it) {
        layRow(static_cast<std::size_t>(it - places_.begin()), {});
    }
}

// Appends one row for the given index: a separator, a widget tile or an icon cell. Separators
// return before hover, drag and drop are looked at, so they keep the defaults for these.
void DorezOrozView::rowView(std::size_t index, const Rect& frame, Date now, DockBarLayout& out) const {
    const Row& row = rows_[index];
    const DockStyle& style = config_.style;
    const double s = style.resolvedIconSize();
    DockBarLayout::Row r(motionRows_->ids[index], row.dockItem());
    r.frame = frame;

    if (row.isSeparator()) {
        r.kind = DockBarLayout::Row::Kind::separator;
        const SeparatorView separator = separatorView();
        r.separator = DockBarLayout::Separator{separator, separator.frame(r.frame)};
        out.rows.push_back(std::move(r));
        return;
    }

    r.isHovered = state_->hoveredItemID == r.id;
    // The hovered row is drawn above its neighbours, which its magnified icon may overlap.
    r.zIndex = r.isHovered ? 1 : 0;
    const DockBarState::Row& entry = state_->row(r.id);
    // The two opacities multiply, so an extra running application that is already dimmed fades
    // further while it is dragged.
    r.opacity = (row.isEphemeralRunning() ? runningExtraOpacity : 1) * entry.drag.opacity();
    r.scale = entry.drag.scale();
    r.offset = entry.drag.dragTranslation();
    // The ring shows only on items that take files; over another row the target id may be set
    // without a ring appearing.
    if (state_->dropTargetRowID == r.id && r.item.acceptsFileDrops()) {
        r.dropRing = DockWidgetTile::shape(style);
        r.dropRingColor = withOpacity(palette_.accent, rowDropRingOpacity);
    }
    r.isFolderPresented = r.item.isFolder() && *env_.presentation.openFolderItemID == r.item.id();

    if (const auto widget = row.widget()) {
        r.kind = DockBarLayout::Row::Kind::widget;
        // Must be set before the tile is measured on the next line, because widgetView() reads the
        // widget and the hover from this row.
        r.widget = widget;
        r.widgetTile = centred(r.frame.center(), widgetView(r).tileSize());
        r.dropRingFrame = *r.widgetTile;
        out.rows.push_back(std::move(r));
        return;
    }

    const DockItemView c = drawnCell(row, r.id, entry.cell);
    const Size natural = c.naturalSize();
    // The icon and what belongs under it form one column of the cell's natural size, centred in
    // the row; the icon square sits at the top of that column.
    const Point columnOrigin{r.frame.midX() - natural.width / 2, r.frame.midY() - natural.height / 2};
    DockBarLayout::Cell drawn;
    drawn.blockFrame = c.iconBlockFrame({columnOrigin.x, columnOrigin.y, s, s});
    r.dropRingFrame = drawn.blockFrame;
    const double scale = c.displayedScale(now);
    const auto anchor = c.magnificationAnchor();
    // The point of the icon that stays put while it grows. For an icon of 48 at x 100 with anchor
    // x 0.5 the point is 124; at scale 1.5 the side is 72 and the icon runs from 88 to 160. An
    // anchor y of 1 keeps the bottom edge in place, so all the growth goes upwards. The launch
    // bounce is added afterwards as a plain shift.
    const Point pinned{columnOrigin.x + anchor.x * s, columnOrigin.y + anchor.y * s};
    const Size bounce = c.launchBounce().offset(now);
    drawn.iconFrame =
        Rect(pinned.x - anchor.x * s * scale, pinned.y - anchor.y * s * scale, s * scale, s * scale)
            .offsetBy(bounce.width, bounce.height);
    drawn.icon = c.state().resolvedIcon;
    drawn.badgeText = c.badgeText();
    drawn.folderBadgeText = c.folderBadgeText();
    drawn.folderBadgeColor = palette_.accent;
    // Placed from the unscaled block, not from iconFrame, so the scale and bounce computed above
    // do not move the badge.
    drawn.badgeTopTrailing = {drawn.blockFrame.maxX() + DockItemView::badgeOffset.width,
                              drawn.blockFrame.minY() + DockItemView::badgeOffset.height};
    // Below the unscaled icon: with the column at y 10, an icon of 48, a gap of 2 and a dot of 4,
    // the centre is at 10 + 48 + 2 + 2 = 62. It must be known before placeRunningDot(), which
    // centres the dot on it.
    drawn.runningDotCentre = {r.frame.midX(), columnOrigin.y + s + DockItemView::indicatorGap +
                                                  DockItemView::indicatorSize / 2};
    placeRunningDot(drawn, DockItemView::runningDotPresence(c.state(), now));
    drawn.runningDotColor = withOpacity(palette_.accent, DockItemView::runningDotOpacity);
    if (const auto text = c.tooltipText(now)) {
        drawn.tooltip = DockBarLayout::Cell::Tooltip{*text, c.tooltipOpacity(now), c.tooltipScale(now)};
    }
    // Built at the row's first layout and reused for every later frame of this view.
    std::optional<std::string>& label = labels_[index];
    if (!label) {
        label = c.accessibilityLabel();
    }
    drawn.accessibilityLabel = *label;
    // Dots are tracked apart from other movement. When nothing but dots moves, isAnimating is set
    // and movesBesidesRunningDots is not, so a caller can advance the finished layout with
    // stepRunningDots() instead of laying out everything again.
    const bool movesMore = c.movesBesidesRunningDot(now) || entry.drag.isDragging();
    out.isAnimating = out.isAnimating || movesMore || DockItemView::runningDotProgress(c.state(), now) < 1;
    out.movesBesidesRunningDots = out.movesBesidesRunningDots || movesMore;
    r.cell = std::move(drawn);
    out.rows.push_back(std::move(r));
}

// Produces one complete frame. The motion must learn the current rows before barLayout(), which
// reads their slides from it, and the collapse transition comes last because it works on the
// finished layout.
DockBarLayout DorezOrozView::layout(Size viewSize, Date now) const {
    const bool reduceMotion = DockItemView::reduceMotion();
    DockBarMotion& motion = state_->motion;
    const bool collapsed = isCollapsed();
    if (!collapsed) {
        // No rows show on the collapse button; they are compared again once the bar is back.
        motion.showRows(motionRows_, now, reduceMotion);
    }
    DockBarLayout out = barLayout(viewSize, now);
    if (!collapsed && motion.rowsMoving(now)) {
        out.isAnimating = true;
        out.movesBesidesRunningDots = true;
    }
    motion.applyCollapse(out, now, reduceMotion);
    return out;
}

// Advances the dots inside an existing layout, using the centres stored in its cells. It
// overwrites isAnimating with the state of the dots alone, so it suits only a layout whose
// movesBesidesRunningDots is false; otherwise other movement would be reported as ended.
void DorezOrozView::stepRunningDots(DockBarLayout& layout, Date now) const {
    bool moving = false;
    for (DockBarLayout::Row& row : layout.rows) {
        if (!row.cell) {
            continue;
        }
        const DockItemView::State& cell = *state_->row(row.id).cell;
        placeRunningDot(*row.cell, DockItemView::runningDotPresence(cell, now));
        moving = moving || DockItemView::runningDotProgress(cell, now) < 1;
    }
    layout.isAnimating = moving;
}

// Expects a widget row, as it takes the widget through value(). The lookup given to currentItem
// reads the item from the registry by id, so the view is not tied to the copy in the row.
DockWidgetView DorezOrozView::widgetView(const DockBarLayout::Row& row) const {
    DockWidgetView view(
        row.item, row.widget.value(), config_.style, orientation(), config_.dockEdge, row.isHovered,
        [edits = edits_](const DockItem& item) { edits.replacePinnedItem(item); }, env_.systemDock);
    view.currentItem = DockWidgetView::registryLookup(env_.registry, config_.id(), row.item.id());
    view.reduceMotion = DockItemView::reduceMotion();
    return view;
}

DockWidgetView::Environment DorezOrozView::widgetEnvironment() const {
    return {
        env_.loop,         env_.systemDock, env_.runningApps, SpaceMonitor::shared(), MochlingStore::shared(),
        env_.iconOverrides};
}

// An id without a row still becomes the hovered one; it just has no cell to update and no previews
// to show.
void DorezOrozView::pointerEnteredRow(const std::string& rowID, Point pointer) {
    const Row* row = findRow(rowID);
    if (row != nullptr && row->isSeparator()) {
        return; // a separator has no hover
    }
    setHoveredItemID(rowID, pointer);
}

// Clears the hover whichever row was left, so when the pointer crosses between rows the exit has
// to arrive before the next row's entry.
void DorezOrozView::pointerExitedRow(const std::string&) {
    setHoveredItemID(std::nullopt, {});
}

// Hovering the same row again does nothing, which also keeps a running preview delay from starting
// over.
void DorezOrozView::setHoveredItemID(std::optional<std::string> id, Point enteredAt) {
    if (state_->hoveredItemID == id) {
        return;
    }
    // The state changes before the cells are built, because cell() reads the hovered id from it.
    // Going from row a to row b then tells a that it is no longer hovered and b that it is.
    const auto previous = std::exchange(state_->hoveredItemID, id);
    for (const auto& changed : {previous, id}) {
        if (!changed) {
            continue;
        }
        const Row* row = findRow(*changed);
        if (row != nullptr && !row->isSeparator() && !row->widget()) {
            cell(*row, *changed).updateHover(changed == id);
        }
    }
    updatePreviewHover(id, enteredAt);
    state_->needsDisplay();
}

// The pending show is cancelled in every case. Without an application under the pointer the
// previews are told to hide soon; between two applications no hide is requested, so previews
// already open can stay until the next ones replace them.
void DorezOrozView::updatePreviewHover(const std::optional<std::string>& id, Point enteredAt) {
    state_->previewHoverTask.cancel();
    const Row* row = id ? findRow(*id) : nullptr;
    if (row == nullptr || !hasPreviews(*row)) {
        env_.previews.scheduleHide();
        return;
    }
    // Where the row was entered, not where the pointer rests after the delay.
    const DockEdge edge = config_.dockEdge;
    const Rect anchor = previewAnchor(enteredAt, edge, config_.style.resolvedIconSize());
    // The task may run after this view is gone, so it holds copies and a weak pointer to the state
    // instead of the view. It checks the hovered id again, as the pointer may be on another row by
    // then.
    state_->previewHoverTask =
        env_.loop.after(previewDelay, [weak = std::weak_ptr<DockBarState>(state_), id = *id,
                                       item = row->dockItem(), anchor, edge, previews = &env_.previews] {
            const auto state = weak.lock();
            if (state && state->hoveredItemID == id) {
                previews->showDorezOroz(item, anchor, edge);
            }
        });
}

// Follows the pointer entering and leaving a dock that collapses to a button; other docks ignore
// it. Entering expands only with the hover trigger, while leaving collapses with either trigger.
void DorezOrozView::handleCollapseHover(bool inside) {
    if (!config_.behavior.collapsesToButton()) {
        return;
    }
    DockPanelPresentation& presentation = env_.presentation;
    if (inside) {
        if (config_.behavior.expandTrigger == DockBehavior::ExpandTrigger::hover) {
            presentation.expand();
        }
        // The button that stays under the pointer names the dock once the pointer rests on it.
        if (isCollapsed()) {
            state_->collapseTooltip.pointerMoved(env_.loop, state_->needsDisplayLater());
        }
        return;
    }
    hideCollapseTooltip();
    // The pointer leaves the bar to reach an open folder's popover, and collapsing would close
    // that popover under it, so the bar stays expanded while one is open.
    if (!presentation.openFolderItemID->has_value()) {
        presentation.collapse();
    }
}

void DorezOrozView::hideCollapseTooltip() {
    if (state_->collapseTooltip.pointerLeft(env_.loop)) {
        state_->needsDisplay();
    }
}

// With the hover trigger a click ends the tooltip and does nothing more.
void DorezOrozView::collapseButtonClicked() {
    // A click ends the tooltip, as it ends an item's.
    hideCollapseTooltip();
    if (config_.behavior.expandTrigger == DockBehavior::ExpandTrigger::click) {
        env_.presentation.toggleExpansion();
    }
}

// Separators, widgets and ids without a row ignore clicks here.
void DorezOrozView::rowClicked(const std::string& rowID, bool optionHeld) {
    const Row* row = findRow(rowID);
    if (row == nullptr || row->isSeparator() || row->widget()) {
        return;
    }
    const auto state = state_; // an activation or removal may replace this view
    cell(*row, rowID).handlePrimaryClick(optionHeld);
    state->needsDisplay();
}

void DorezOrozView::rowDragChanged(const std::string& rowID, Size translation) {
    // Looks the row up without creating an entry, so a drag event that arrives after its row has
    // gone is ignored instead of giving it new state.
    const auto it = state_->rows.find(rowID);
    if (it == state_->rows.end()) {
        return;
    }
    it->second.drag.dragChanged(translation);
    state_->needsDisplay();
}

std::optional<Spring> DorezOrozView::rowDragEnded(const std::string& rowID, Size translation) {
    const auto it = state_->rows.find(rowID);
    if (it == state_->rows.end()) {
        return std::nullopt;
    }
    const auto state = state_; // the removal may replace this view
    // Ending the drag can remove the row, so neither the iterator nor this view's members are used
    // after this call; the redraw goes through the local copy of the state.
    const auto spring = it->second.drag.dragEnded(translation);
    state->needsDisplay();
    return spring;
}

void DorezOrozView::setDropTargeted(bool targeted) {
    state_->isDropTargeted = targeted;
    state_->needsDisplay();
}

void DorezOrozView::setDropTargetRow(std::optional<std::string> rowID) {
    state_->dropTargetRowID = std::move(rowID);
    state_->needsDisplay();
}

// Clears the target only while it is still this row. If row b becomes the target before row a
// reports that the drag left it, b keeps its ring. Both functions hold this view's address, so the
// binding must not outlive the view.
Binding<bool> DorezOrozView::dropBinding(const std::string& rowID) {
    return {[this, rowID] { return isDropTargetRow(rowID); },
            [this, rowID](bool targeted) {
                if (targeted) {
                    setDropTargetRow(rowID);
                } else if (isDropTargetRow(rowID)) {
                    setDropTargetRow(std::nullopt);
                }
            }};
}

// Like dropBinding(), it refers to this view and is usable only while the view exists.
Binding<bool> DorezOrozView::folderPresentedBinding(const Uuid& itemID) {
    return {[this, itemID] { return *env_.presentation.openFolderItemID == itemID; },
            [this, itemID](bool presented) { setFolderPresented(itemID, presented); }};
}

void DorezOrozView::setFolderPresented(const Uuid& itemID, bool presented) {
    env_.presentation.openFolderItemID = presented ? std::optional<Uuid>(itemID) : std::nullopt;
}

// Looks the open item up in the registry instead of in rows_, so the popover starts from its
// current record. There is no popover when none is open, when the item has been removed, or when
// it is no longer a folder.
std::optional<FolderPopoverView> DorezOrozView::folderPopover() const {
    const auto& open = *env_.presentation.openFolderItemID;
    if (!open) {
        return std::nullopt;
    }
    const auto current = DockWidgetView::registryLookup(env_.registry, config_.id(), *open);
    const auto stack = current();
    if (!stack || !stack->isFolder()) {
        return std::nullopt;
    }
    return FolderPopoverView(
        *stack, config_.style, [edits = edits_](const DockItem& item) { edits.replacePinnedItem(item); },
        current);
}

// A drop on a separator or on an id without a row goes to the dock as a whole; on other rows it
// goes to that row's item.
bool DorezOrozView::handleDrop(const std::string& rowID, const DockBarDrops::Providers& providers) const {
    const Row* row = findRow(rowID);
    if (row == nullptr || row->isSeparator()) {
        return drops_.handleDrop(providers);
    }
    return drops_.handleDrop(row->dockItem(), providers);
}

// The pending show is cancelled before the previews are hidden, so it cannot bring them back. The
// tooltip is ended directly and not through hideCollapseTooltip(), since a bar that is going away
// needs no redraw.
void DorezOrozView::disappear() {
    state_->previewHoverTask.cancel();
    state_->collapseTooltip.pointerLeft(env_.loop);
    env_.previews.hide();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].isSeparator() && !rows_[i].widget()) {
            cell(rows_[i], motionRows_->ids[i]).disappear();
        }
    }
}

} // namespace korvane
