#pragma once

#include "Views/ViewTileWidget.hpp"
#include "Views/Widgets/LiveDockWidgetView.hpp"

#include <memory>
#include <vector>

namespace korvane {

// Draws a LiveDockWidgetView: the system Dock's pinned applications with their running dots, or
// the empty state where there is no such list; a click on an icon opens its application.
class LiveDockWidget final : public ViewTileWidget<LiveDockWidgetView> {
public:
    LiveDockWidget(std::unique_ptr<LiveDockWidgetView> view, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The icons' frames in the widget, in the order of the view's icons.
    std::vector<QRectF> iconFrames() const;
};

} // namespace korvane
