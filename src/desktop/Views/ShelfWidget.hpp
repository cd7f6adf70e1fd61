#pragma once

#include "Views/Widgets/ShelfWidgetView.hpp"

#include <QWidget>
#include <memory>

namespace korvane {

// Draws a ShelfWidgetView's tile (the stacked icons, the overflow count or the empty tray, lit
// while files are dragged over it) and hands drops of files and clicks to the view; a click opens
// the contents popover.
class ShelfPopover;

class ShelfWidget final : public QWidget {
public:
    ShelfWidget(std::unique_ptr<ShelfWidgetView> view, Scheduler& loop, QWidget* parent = nullptr);
    ~ShelfWidget() override;

    ShelfWidgetView& view() { return *view_; }
    // The record changed: draw the new view.
    void setView(std::unique_ptr<ShelfWidgetView> view);
    // The contents popover while it shows.
    ShelfPopover* popover() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setDropTargeted(bool targeted);
    // Shows or hides the popover as the view says, beside the tile on its arrow edge.
    void syncPopover();

    std::unique_ptr<ShelfWidgetView> view_;
    Scheduler& loop_;
    std::unique_ptr<ShelfPopover> popover_;
};

} // namespace korvane
