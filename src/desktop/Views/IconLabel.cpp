#include "Views/IconLabel.hpp"

#include "Views/IconPixmap.hpp"

#include <QPainter>

namespace korvane {

IconLabel::IconLabel(Image icon, int side, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), side_(side) {
    setFixedSize(side, side);
}

void IconLabel::paintEvent(QPaintEvent*) {
    const double ratio = devicePixelRatioF();
    if (pixmap_.isNull() || pixmap_.devicePixelRatio() != ratio) {
        pixmap_ = iconPixmap(icon_, side_, ratio);
    }
    if (pixmap_.isNull()) {
        return;
    }
    QPainter painter(this);
    const QSizeF size = pixmap_.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), pixmap_);
}

} // namespace korvane
