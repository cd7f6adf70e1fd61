#pragma once

#include "Foundation/Cancellable.hpp"
#include "Utilities/EasedValue.hpp"
#include "Views/TileTooltipSource.hpp"
#include "Views/Widgets/ShelfWidgetView.hpp"

#include <QWidget>
#include <memory>

namespace korvane {

// Draws a ShelfWidgetView's tile (the stacked icons, the overflow count or the empty tray, lit
// while files are dragged over it) and hands drops of files and clicks to the view; a click opens
// the contents popover. Each icon of the stack drags its file out and names it in its tooltip; the
// empty tray says what the shelf is for.
class FileDragSource;
class ShelfPopover;
class X11Connection;

class ShelfWidget final : public QWidget, public TileTooltipSource {
public:
    // The popover takes the window manager's hints through `x`; nullptr leaves them out.
    ShelfWidget(std::unique_ptr<ShelfWidgetView> view, Scheduler& loop, X11Connection* x,
                QWidget* parent = nullptr);
    ~ShelfWidget() override;

    ShelfWidgetView& view() { return *view_; }
    // The record changed: draw the new view.
    void setView(std::unique_ptr<ShelfWidgetView> view);
    // The contents popover while it shows.
    ShelfPopover* popover() const;
    // Closes the popover, if it shows: the tile left the screen or its dock went to another edge
    // or display.
    void closePopover();
    // Moves the popover, if it shows, beside the tile again: the tile moved with its dock.
    void followAnchor();
    // How lit the tile is now: 0 plain, 1 the drop target's full highlight.
    double highlightLevel() const;
    std::optional<DockWidgetTooltip::Tip> tooltipAt(Point point) const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The tile leaving the screen closes its popover.
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The view's stack in this tile, its overflow label measured in the label's font.
    ShelfWidgetView::StackLayout stackLayout() const;
    std::optional<Url> fileAt(QPoint point) const;
    void setDropTargeted(bool targeted);
    // Shows or hides the popover as the view says, beside the tile on its arrow edge.
    void syncPopover();
    // Where the popover's top-left corner goes beside the tile (Qt's global space).
    QPoint popoverPlace() const;

    std::unique_ptr<ShelfWidgetView> view_;
    Scheduler& loop_;
    X11Connection* x_;
    std::unique_ptr<ShelfPopover> popover_;
    FileDragSource* dragSource_;
    // How lit the tile is, 0 to 1, easing after each change of the drop target; the frame timer
    // runs only while it moves.
    EasedValue highlight_;
    // Drawn again when the kept icons were resolved again for a changed icon override.
    Cancellable iconOverrides_;
};

} // namespace korvane
