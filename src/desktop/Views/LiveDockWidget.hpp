#pragma once

#include "Views/TileTooltipSource.hpp"
#include "Views/ViewTileWidget.hpp"
#include "Views/Widgets/LiveDockWidgetView.hpp"

#include <memory>

namespace korvane {

// Draws a LiveDockWidgetView: the system Dock's pinned applications with their running dots, or
// the empty state where there is no such list; a click on an icon opens its application. Each icon
// names its application in its tooltip; the empty state says what the tile would show.
class LiveDockWidget final : public ViewTileWidget<LiveDockWidgetView>, public TileTooltipSource {
public:
    LiveDockWidget(std::unique_ptr<LiveDockWidgetView> view, QWidget* parent = nullptr);

    std::optional<DockWidgetTooltip::Tip> tooltipAt(Point point) const override;

protected:
    std::string accessibleLabel() const override { return view_->accessibilityLabel(); }
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace korvane
