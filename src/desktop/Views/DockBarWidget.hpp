#pragma once

#include "Foundation/Scheduler.hpp"
#include "Views/DockBarLayout.hpp"
#include "Views/DockGlassBackground.hpp"

#include <QRegion>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDropEvent;

namespace korvane {

class DockItemWidget;
class DockTooltipPopup;
class DorezOrozView;
class FolderPopover;
class ShelfWidget;
class X11Connection;

// Draws a dock bar view: the chrome, the rows (one DockItemWidget each, keyed by the row's stable
// identifier), the empty state or the collapse button, exactly as the view's layout says, and
// hands the pointer's input to the view. While something moves it draws again at every frame of
// one timer, which stops as soon as the layout is at rest.
class DockBarWidget final : public QWidget {
public:
    // `x`: the X server the dock is on; none off X11.
    DockBarWidget(QWidget* parent, Scheduler& loop, X11Connection* x);
    ~DockBarWidget() override;

    void setView(std::shared_ptr<DorezOrozView> view);
    DorezOrozView* view() const { return view_.get(); }
    // No compositor: draw the chrome opaque, and say what is drawn so the window can be clipped.
    void setOpaque(bool opaque);

    // Where the bar takes the pointer: its whole content, the room magnified icons grow into
    // included.
    QRegion inputRegion() const { return inputRegion_; }
    // What the bar paints; outside it the window shows nothing. It may reach past the widget.
    QRegion drawnRegion() const { return drawnRegion_; }
    const DockBarLayout& currentLayout() const { return layout_; }
    bool isFrameTimerRunning() const;
    // Seconds on the loop's continuous clock, which the rows' own animations run on.
    double uptime() const { return loop_.uptime(); }
    // The X server the dock is on, for the rows' own windows (tooltips); none off X11.
    X11Connection* x11() const { return x_; }
    // Called after the two regions change.
    std::function<void()> onRegionsChanged;

    // Computes the layout for now and brings the rows and regions in line with it.
    void refresh() { refresh(Redraw::always); }
    // A refresh on the next turn of the loop; many requests in one turn make one refresh.
    void scheduleRefresh();
    // The open stack's popover while it shows.
    FolderPopover* folderPopover() const;
    // Closes the stack's popover and every popover a widget of the bar opened.
    void closePopovers();
    // Whether the stack's popover or a popover a widget of the bar opened shows.
    bool showsPopover() const;
    // Moves the popovers that show beside their rows and tiles again: the dock grew, shrank or
    // moved along its edge.
    void followPopoverAnchors();

protected:
    // Whether a refresh draws again when the layout comes out as the one drawn; a frame of an
    // animation draws what changed at once.
    enum class Redraw { always, whenChanged, frame };
    void refresh(Redraw redraw);
    // The bar's shelf widgets, wherever their tiles sit.
    std::vector<ShelfWidget*> shelves() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The bar leaving the screen closes its popovers.
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Anywhere but on a row: the bar's background menu.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Opens, updates or closes the stack popover as the layout says, beside the stack's row.
    void syncFolderPopover();
    // Where the stack popover's top-left corner goes beside the `presented` row (Qt's global space).
    QPoint folderPopoverPlace(const DockBarLayout::Row& presented) const;
    // The row a drop at the event's point goes to; none when it is the bar's.
    std::optional<std::string> targetRow(const QDropEvent& event) const;
    void endDrag();
    void syncAccessibility();
    // A frame in which nothing moves but running dots: steps them in the layout drawn last and
    // draws their few pixels.
    void stepRunningDots();
    // How a row of the layout differs from the one laid out before at its place.
    enum class RowChange { none, runningDot, more };
    // Per row of the layout, what changed since `previous`; all `more` unless they are the same rows.
    std::vector<RowChange> rowChanges(const std::vector<DockBarLayout::Row>& previous, bool sameRows) const;
    // Brings the row widgets in line with the layout's rows; `changes`: what changed in each since
    // the rows laid out before, `sameRows` when they are the same rows in the same order.
    void syncRows(const std::vector<RowChange>& changes, bool sameRows);
    // Shows, moves or hides the popup that names the dock beside its collapse button.
    void syncCollapseTooltip();
    void updateRegions();
    // The bar's shadow where it reaches `area`.
    void paintShadow(QPainter& painter, const QRect& area) const;
    void paintEmptyState(QPainter& painter) const;
    void paintCollapseButton(QPainter& painter) const;

    Scheduler& loop_;
    X11Connection* x_;
    std::shared_ptr<DorezOrozView> view_;
    DockBarLayout layout_;
    // The layers of the bar behind the rows, worked out when it is drawn whole.
    std::optional<DockGlassBackground::Layers> glassBody_;
    std::map<std::string, DockItemWidget*> rows_;
    std::unique_ptr<FolderPopover> folderPopover_;
    // A dock window is never active, and Qt shows its own tooltips only in an active one.
    std::unique_ptr<DockTooltipPopup> collapseTooltip_;
    bool refreshPending_ = false;
    bool opaque_ = false;
    QRegion inputRegion_;
    QRegion drawnRegion_;
    // The chrome's region for the bar and shape it was made for: a frame of an animation that
    // moves no chrome takes it as it was.
    QRectF chromeBar_;
    RoundedRectangle chromeShape_;
    QRegion chromeRegion_;
};

} // namespace korvane
