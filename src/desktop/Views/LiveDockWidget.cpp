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
    setToolTip(view_->showsEmptyState() ? LiveDockWidgetView::emptyTooltip : "");
    repaintOn(view_->systemDock().persistentAppURLs);
    repaintOn(view_->runningApps().runningBundleURLs);
}

std::vector<QRectF> LiveDockWidget::iconFrames() const {
    const double icon = view_->iconSize();
    const double cell = icon + LiveDockWidgetView::dotSpacing + LiveDockWidgetView::dotDiameter;
    const bool vertical = view_->orientation == Orientation::vertical;
    const QPointF centre = QRectF(rect()).center();
    const double length = view_->rowLength();
    std::vector<QRectF> frames;
    for (std::size_t i = 0; i < view_->apps().size(); ++i) {
        const double along = -length / 2 + static_cast<double>(i) * (icon + view_->gap());
        frames.push_back(vertical ? QRectF(centre.x() - icon / 2, centre.y() + along, icon, icon)
                                  : QRectF(centre.x() + along, centre.y() - cell / 2, icon, icon));
    }
    return frames;
}

void LiveDockWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DockStyle& style = view_->style;
    DockWidgetTilePainter::paintBackground(painter, rect(), DockWidgetTileBackground{style}.body());
    setAccessibleName(QString::fromStdString(view_->accessibilityLabel()));
    setToolTip(view_->showsEmptyState() ? LiveDockWidgetView::emptyTooltip : "");
    if (view_->showsEmptyState()) {
        const double side = view_->emptySymbolSize();
        DockWidgetTilePainter::paintImage(
            painter, QRectF(QRectF(rect()).center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
            Platform::current().images().systemSymbol(LiveDockWidgetView::emptySymbol),
            LiveDockWidgetView::emptySymbolOpacity);
        return;
    }
    const auto icons = view_->icons();
    const auto frames = iconFrames();
    for (std::size_t i = 0; i < icons.size(); ++i) {
        DockWidgetTilePainter::paintImage(painter, frames[i], icons[i].item().resolvedIcon());
        if (icons[i].isRunning) {
            const double d = LiveDockWidgetView::dotDiameter;
            painter.setPen(Qt::NoPen);
            painter.setBrush(
                DockBackgroundPainter::qColor(view_->dotColor(), LiveDockWidgetView::dotOpacity));
            painter.drawEllipse(QRectF(frames[i].center().x() - d / 2,
                                       frames[i].bottom() + LiveDockWidgetView::dotSpacing, d, d));
        }
    }
}

void LiveDockWidget::mouseReleaseEvent(QMouseEvent* event) {
    const auto icons = view_->icons();
    const auto frames = iconFrames();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].contains(event->position())) {
            icons[i].launch();
            return;
        }
    }
}

} // namespace korvane
