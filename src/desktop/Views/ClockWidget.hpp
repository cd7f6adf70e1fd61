#pragma once

#include "Views/ViewTileWidget.hpp"
#include "Views/Widgets/ClockWidgetView.hpp"

#include <memory>

namespace korvane {

// Draws a ClockWidgetView's face and forwards its click; repaints on each tick of the view's
// ticker, and only this tile.
class ClockWidget final : public ViewTileWidget<ClockWidgetView> {
public:
    explicit ClockWidget(std::unique_ptr<ClockWidgetView> view, QWidget* parent = nullptr);

    void update(DockWidget::ClockConfiguration config, DockStyle style);

protected:
    std::string accessibleLabel() const override { return view_->accessibilityDescription(); }
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintDigital(QPainter& painter, const QRectF& content,
                      const ClockWidgetView::DigitalFace& face) const;
    void paintAnalog(QPainter& painter, const QRectF& content, const ClockWidgetView::AnalogFace& face) const;
};

} // namespace korvane
