#pragma once

#include "Views/Widgets/ClockWidgetView.hpp"

#include <QWidget>
#include <memory>

namespace korvane {

// Draws a ClockWidgetView's face and forwards its click; repaints on each tick of the view's
// ticker, and only this tile.
class ClockWidget final : public QWidget {
public:
    explicit ClockWidget(std::unique_ptr<ClockWidgetView> view, QWidget* parent = nullptr);

    ClockWidgetView& view() { return *view_; }
    void update(DockWidget::ClockConfiguration config, DockStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintDigital(QPainter& painter, const QRectF& content,
                      const ClockWidgetView::DigitalFace& face) const;
    void paintAnalog(QPainter& painter, const QRectF& content, const ClockWidgetView::AnalogFace& face) const;

    std::unique_ptr<ClockWidgetView> view_;
    Cancellable repaint_;
};

} // namespace korvane
