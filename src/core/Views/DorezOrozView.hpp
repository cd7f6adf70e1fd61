#pragma once

#include "Foundation/Binding.hpp"
#include "Foundation/Color.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/Geometry.hpp"
#include "Foundation/Scheduler.hpp"
#include "Models/DockConfiguration.hpp"
#include "Models/DockPalette.hpp"
#include "Utilities/DockDisplayItems.hpp"
#include "Utilities/Spring.hpp"
#include "Views/DockBarDrops.hpp"
#include "Views/DockBarLayout.hpp"
#include "Views/DockBarMenus.hpp"
#include "Views/DockBarState.hpp"
#include "Views/DockItemEdits.hpp"
#include "Views/DockMenu.hpp"
#include "Views/FolderPopoverView.hpp"
#include "Views/Widgets/DockWidgetView.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvane {

class AppIconOverrideStore;
class DockPanelPresentation;
class DockPreviewPresenter;
class DockRegistry;
class RunningAppsMonitor;
class SystemDockReader;

// The content of one dock panel: the bar of the dock's rows (pinned items, the system Dock's
// applications for a live-Dock widget, running extras) on its background, or the button of a
// collapsed dock. It decides the layout, hover, collapse, preview and removal rules and turns the
// pointer's input into actions; the widget draws layout() and forwards input here. A view is made
// for every record of the dock (and every change of the running applications); its view state
// outlives it in DockBarState.
class DorezOrozView {
public:
    // The shared objects the view reads, and the platform pieces its delays and anchors need.
    struct Environment {
        DockRegistry& registry;
        RunningAppsMonitor& runningApps;
        SystemDockReader& systemDock;
        DockPanelPresentation& presentation;
        AppIconOverrideStore& iconOverrides;
        DockPreviewPresenter& previews;
        Scheduler& loop;
    };
    using Row = DockDisplayItems::Row;

    // Seconds the pointer must have been on an application's row before its previews open.
    static constexpr double previewDelay = 0.18;
    // Opacity of a running application that the dock does not hold.
    static constexpr double runningExtraOpacity = 0.88;
    static constexpr double barShadowOpacity = 0.55;
    static constexpr Color plainShadowColor{0, 0, 0, 0.1};
    static constexpr double glowShadowRadius = 22;
    static constexpr double plainShadowRadius = 18;
    static constexpr double dropRingOpacity = 0.75;
    static constexpr double rowDropRingOpacity = 0.9;
    static constexpr double dropRingLineWidth = 1.5;
    // Points the empty state needs along a horizontal bar for its text.
    static constexpr double emptyStateMinimumWidth = 108;
    // Share of the icon size of the collapse button's symbol.
    static constexpr double collapseSymbolShare = 0.46;

    DorezOrozView(DockConfiguration config, Environment environment, std::shared_ptr<DockBarState> state);

    // The rows a dock shows now: its items, the system Dock's applications when it mirrors them,
    // and the running applications it does not hold. The panel's size and the drawn bar both come
    // from this one assembly.
    static std::vector<Row> liveRows(const DockConfiguration& config, const RunningAppsMonitor& runningApps,
                                     const SystemDockReader& systemDock);
    // The square beside the pointer that window previews open beyond, on the dock's inner side;
    // global space, bottom-left origin.
    static Rect previewAnchor(Point pointer, DockEdge edge, double iconSize);
    // The rows' extent along the dock, for the panel's size and the bar alike. An empty dock is
    // as long as its empty state needs.
    static DockDisplayMetrics metrics(const std::vector<Row>& rows, const DockConfiguration& config);

    const DockConfiguration& config() const { return config_; }
    const std::vector<Row>& displayRows() const { return rows_; }
    // Whether a view made now for the same dock would show the same rows with the same running
    // dots and icons: the view can then stay.
    bool showsCurrentState() const;
    Orientation orientation() const { return config_.effectiveOrientation(); }
    bool isCollapsed() const;
    Color barShadowColor() const;
    double barShadowRadius() const;
    DockEdge folderArrowEdge() const;
    // The length of a separator's rule.
    double separatorLength() const;
    SeparatorView separatorView() const;
    ThemeColorScheme colorScheme() const { return ThemeColorScheme(palette_.prefersDarkContent); }
    // Works the dock's palette out again: the system colours a theme leaves open (background,
    // accent, separators) change when the system turns light or dark.
    void refreshPalette() { palette_ = config_.style.palette(); }
    // Only a dock without items and without running extras shows its empty state.
    bool showsEmptyState() const;
    // The room on the bar's inner side, where magnified icons grow: the edge the spacer lies on.
    DockEdge spacerSide() const;
    // The cell of a row that is neither a separator nor a widget; `id` is the row's identifier.
    DockItemView cell(const Row& row, const std::string& id) const;
    // The same cell as a frame draws it: one that is only asked where things are and how far they
    // moved, with nothing to remove or activate, made at every frame for every row.
    DockItemView drawnCell(const Row& row, const std::string& id,
                           const std::shared_ptr<DockItemView::State>& state) const;
    const std::shared_ptr<DockBarState>& state() const { return state_; }

    // The host of a widget row (one with a widget): the row's item and widget with the dock's style,
    // orientation and edge, hovered as the bar is; a widget's changed item is saved into the dock, and the
    // shelf builds its changes on the item as the registry holds it when the change is made.
    DockWidgetView widgetView(const DockBarLayout::Row& row) const;
    // What the widget views read: this dock's services, the Spaces and the pets.
    DockWidgetView::Environment widgetEnvironment() const;

    // What to draw at `now` in a view of `viewSize`, with the bar's animations under way (it
    // starts them when the rows or the collapse changed since the last call). Only the rows that
    // can show in the view are laid out: a bar longer than its view costs what the view shows.
    DockBarLayout layout(Size viewSize, Date now) const;
    // Steps the running dots of `layout`, this view's last, in which nothing else moved, to `now`:
    // what layout() would give, for a frame's price of the dots alone.
    void stepRunningDots(DockBarLayout& layout, Date now) const;

    // Input from the widget. `pointer` is where the entering event puts the pointer (global space,
    // bottom-left origin): a position read afresh may be older than the event, or newer.
    void pointerEnteredRow(const std::string& rowID, Point pointer);
    void pointerExitedRow(const std::string& rowID);
    void handleCollapseHover(bool inside);
    void collapseButtonClicked();
    // `optionHeld`: the remove modifier was down (Option on the Mac, Alt here).
    void rowClicked(const std::string& rowID, bool optionHeld);
    void rowDragChanged(const std::string& rowID, Size translation);
    // The spring to return the row to rest with, or none when it happens at once.
    std::optional<Spring> rowDragEnded(const std::string& rowID, Size translation);
    void setDropTargeted(bool targeted);
    void setDropTargetRow(std::optional<std::string> rowID);
    // The stack popover of an item opened or dismissed.
    void setFolderPresented(const Uuid& itemID, bool presented);
    // The popover of the open stack, building its changes on the stack as the registry holds it;
    // none while no stack of this dock is open.
    std::optional<FolderPopoverView> folderPopover() const;

    // Drops: on the bar, or on a row (a separator's, or one that is gone, counts as the bar's).
    bool handleDrop(const DockBarDrops::Providers& providers) const { return drops_.handleDrop(providers); }
    bool handleDrop(const std::string& rowID, const DockBarDrops::Providers& providers) const;
    // Whether a drag is over the row: its drop ring shows when its item takes files.
    bool isDropTargetRow(const std::string& rowID) const { return state_->dropTargetRowID == rowID; }
    // Whether a drag targets the row: its drop ring; writing true makes it the target row.
    Binding<bool> dropBinding(const std::string& rowID);
    // Whether the stack popover of the item is open; writing opens or closes it.
    Binding<bool> folderPresentedBinding(const Uuid& itemID);
    // The view goes away for good (its panel closes).
    void disappear();

    // The context menus, built afresh at every opening: the bar's background menu, and the menu
    // of one row (a separator's holds only its removal; an unknown row has none).
    DockMenu dockContextMenu() const { return menus_.dockContextMenu(); }
    DockMenu itemContextMenu(const std::string& rowID) const;

private:
    // A row's slot along the bar: where it starts, from the first row's start, and its length.
    struct Place {
        double start;
        double length;
    };

    // The layout with the content fully shown, its rows where their slide draws them.
    DockBarLayout barLayout(Size viewSize, Date now) const;
    // The bar and, across the dock from the screen edge, the room magnified icons grow into:
    // the bar is `mainLength` long, and both are centred in the view together.
    void horizontalLayout(double mainLength, DockBarLayout& out) const;
    void verticalLayout(double mainLength, DockBarLayout& out) const;
    // The rows inside the bar's padding, one after the other along `axis`.
    void iconBar(Orientation axis, double contentLength, Date now, DockBarLayout& out) const;
    // The rows that show in the view, each at its slot in `inner` moved by its slide.
    void iconItems(const Rect& inner, Date now, DockBarLayout& out) const;
    // One row at `frame`: a separator, a widget's tile or an item's cell.
    void rowView(std::size_t index, const Rect& frame, Date now, DockBarLayout& out) const;
    const Row* findRow(const std::string& id) const;
    // `enteredAt`: where the pointer entered the row `id` names.
    void setHoveredItemID(std::optional<std::string> id, Point enteredAt);
    void updatePreviewHover(const std::optional<std::string>& id, Point enteredAt);
    void hideCollapseTooltip();
    // The running applications the dots are asked about; none when the dock shows no dots.
    std::vector<RunningApplication> runningForDots() const;
    std::function<void()> activationFor(const Row& row) const;

    DockConfiguration config_;
    Environment env_;
    std::shared_ptr<DockBarState> state_;
    // What the view's rows, drops and menus do to the dock: the item edits (append, replace,
    // remove a row), the drops' loads and additions, and the menus with their actions. Each is a
    // plain value that a delayed action keeps a copy of, as the view may be rebuilt before it runs.
    DockItemEdits edits_;
    DockBarDrops drops_;
    DockBarMenus menus_;
    DockPalette palette_;
    std::vector<Row> rows_;
    // Per row: whether its running dot shows, asked once per view.
    std::vector<bool> running_;
    // Per row: its label, asked at its first layout and kept for the view's frames (an
    // application's name reads its entry; a change of the entries builds a new view).
    mutable std::vector<std::optional<std::string>> labels_;
    // Summed once per view, as every row's place: the frames of a view lay out the same rows.
    DockDisplayMetrics metrics_;
    std::vector<Place> places_;
    // The rows' identifiers and places for the bar's slide.
    std::shared_ptr<const DockBarMotion::Rows> motionRows_;
    // Each row by its identifier (held in motionRows_), so that the pointer's row is found at once.
    std::unordered_map<std::string_view, std::size_t> rowIndex_;
};

} // namespace korvane
