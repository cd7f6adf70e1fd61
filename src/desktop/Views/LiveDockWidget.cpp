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
    if (view_->showsEmptyState()) {
        const double side = view_->emptySymbolSize();
        DockWidgetTilePainter::paintSymbol(
            painter, QRectF(QRectF(rect()).center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
            LiveDockWidgetView::emptySymbol, view_->labelColor(), LiveDockWidgetView::emptySymbolOpacity);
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

std::optional<std::size_t> LiveDockWidget::iconAt(QPointF point) const {
    const auto frames = iconFrames();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].contains(point)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<TileTooltipSource::Tooltip> LiveDockWidget::tooltipAt(QPoint point) const {
    if (view_->showsEmptyState()) {
        return Tooltip{QString::fromUtf8(LiveDockWidgetView::emptyTooltip), rect()};
    }
    const auto index = iconAt(point);
    if (!index) {
        return std::nullopt;
    }
    return Tooltip{QString::fromStdString(view_->icons()[*index].tooltip()),
                   iconFrames()[*index].toAlignedRect()};
}

void LiveDockWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (const auto index = iconAt(event->position())) {
        view_->icons()[*index].launch();
    }
}

} // namespace korvane
