/*
 * Paints the view's icons and running dots, and turns pointer positions into tooltips and
 * launches. Painting, tooltips and clicks all hand the view the same widget rectangle, so what the
 * pointer hits matches what is drawn. Changes to the pinned list, the running applications or the
 * icon overrides ask for a repaint, which reads the view's state afresh.
 */
#include "Views/LiveDockWidget.hpp"

#include "Platform/Platform.hpp"
#include "Views/DockBackgroundPainter.hpp"
#include "Views/DockWidgetTile.hpp"
#include "Views/DockWidgetTilePainter.hpp"

#include <QMouseEvent>
#include <QPainter>

namespace korvane {

LiveDockWidget::LiveDockWidget(std::unique_ptr<LiveDockWidgetView> view, QWidget* parent)
    : ViewTileWidget(std::move(view), parent) {
    repaintOn(view_->systemDock().persistentAppURLs);
    repaintOn(view_->runningApps().runningBundleURLs);
    // The kept icons are resolved again for a changed icon override.
    repaintOn(view_->iconOverrides().revision);
}

void LiveDockWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DockStyle& style = view_->style;
    DockWidgetTilePainter::paintBackground(painter, rect(), DockWidgetTileBackground{style}.body());
    if (const auto empty = view_->emptyState()) {
        const double side = empty->symbolSize;
        // The symbol's square is centred on the tile: a side of 20 in a 64-point tile runs from 22
        // to 42.
        DockWidgetTilePainter::paintSymbol(
            painter, QRectF(QRectF(rect()).center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
            LiveDockWidgetView::EmptyState::symbol, empty->color, LiveDockWidgetView::EmptyState::opacity);
        // With an empty state there are no icons or dots to draw.
        return;
    }
    const auto& icons = view_->icons();
    const auto frames = view_->iconFrames(DockWidgetTilePainter::rect(rect()));
    // Frames are matched to icons by index, so iconFrames() must give at least one frame per icon,
    // in the same order.
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const QRectF frame = DockWidgetTilePainter::qRect(frames[i]);
        DockWidgetTilePainter::paintImage(painter, frame, icons[i]->icon);
        if (icons[i]->isRunning) {
            const double d = LiveDockWidgetView::dotDiameter;
            painter.setPen(Qt::NoPen);
            painter.setBrush(
                DockBackgroundPainter::qColor(view_->dotColor(), LiveDockWidgetView::dotOpacity));
            // The dot hangs below the icon's frame, centred on it: with a centre at x = 20 and a
            // diameter of 4 it starts at x = 18.
            painter.drawEllipse(
                QRectF(frame.center().x() - d / 2, frame.bottom() + LiveDockWidgetView::dotSpacing, d, d));
        }
    }
}

std::optional<DockWidgetTooltip::Tip> LiveDockWidget::tooltipAt(Point point) const {
    return view_->tooltipAt(DockWidgetTilePainter::rect(rect()), point);
}

void LiveDockWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (const auto index = view_->iconAt(DockWidgetTilePainter::rect(rect()),
                                         DockWidgetTilePainter::point(event->position()))) {
        view_->icons()[*index]->launch();
    }
}

} // namespace korvane
