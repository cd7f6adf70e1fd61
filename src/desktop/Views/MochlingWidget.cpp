#include "Views/MochlingWidget.hpp"

#include "Views/DockWidgetTile.hpp"
#include "Views/DockWidgetTilePainter.hpp"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace korvane {

MochlingWidget::MochlingWidget(std::unique_ptr<MochlingWidgetView> view, QWidget* parent)
    : QWidget(parent), view_(std::move(view)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setToolTip(QString::fromStdString(view_->tooltip()));
    view_->ticker().now.sink([this](Date) { update(); }).store(repaints_);
    view_->store().states.sink([this](const auto&) { update(); }).store(repaints_);
}

void MochlingWidget::showEvent(QShowEvent* event) {
    view_->appear();
    QWidget::showEvent(event);
}

void MochlingWidget::hideEvent(QHideEvent* event) {
    view_->disappear();
    QWidget::hideEvent(event);
}

void MochlingWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        view_->pet();
    }
}

void MochlingWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DockStyle& style = view_->style;
    DockWidgetTilePainter::paintBackground(painter, rect(), DockWidgetTileBackground{style}.body());
    const double inset = DockWidgetTile::contentInset(style);
    const QRectF content = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const QFont faceFont = DockWidgetTilePainter::font(view_->faceSize(), QFont::Medium);
    const QFont nameFont = DockWidgetTilePainter::font(view_->nameFontSize(), QFont::Medium);
    const double faceHeight = QFontMetricsF(faceFont).height();
    const double nameHeight = QFontMetricsF(nameFont).height();
    const double top = content.center().y() - (faceHeight + MochlingWidgetView::lineSpacing + nameHeight) / 2;
    const Color color = view_->labelColor();
    DockWidgetTilePainter::paintLine(painter, QRectF(content.left(), top, content.width(), faceHeight),
                                     QString::fromStdString(view_->face()), faceFont, color, 1,
                                     MochlingWidgetView::faceMinimumScaleFactor);
    DockWidgetTilePainter::paintLine(
        painter,
        QRectF(content.left(), top + faceHeight + MochlingWidgetView::lineSpacing, content.width(),
               nameHeight),
        QString::fromStdString(view_->config.name), nameFont, color, MochlingWidgetView::nameOpacity, 1);
    setAccessibleName(QString::fromStdString(view_->accessibilityLabel()));
}

} // namespace korvane
