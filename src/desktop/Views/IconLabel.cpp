/*
 * Keeps the rendered pixmap between paints and renders it again only when it is null or the
 * screen's scale has changed.
 */
#include "Views/IconLabel.hpp"

#include "Services/AppIconOverrideStore.hpp"
#include "Views/IconPixmap.hpp"

#include <QPainter>

namespace korvane {

IconLabel::IconLabel(ShelfFileIcon icon, QWidget* parent)
    : QWidget(parent)
    , icon_(std::move(icon))
    , iconChanges_(AppIconOverrideStore::shared().revision.sinkChanges([this](std::int64_t) {
        // An icon that is already there stays as it is; dropping the pixmap makes paintEvent build
        // one from the newly resolved icon.
        if (icon_.icon.isEmpty()) {
            icon_.icon = icon_.item.resolvedIcon();
            pixmap_ = QPixmap();
            update();
        }
    })) {
    const int side = static_cast<int>(icon_.size);
    setFixedSize(side, side);
}

void IconLabel::paintEvent(QPaintEvent*) {
    const double ratio = devicePixelRatioF();
    if (pixmap_.isNull() || pixmap_.devicePixelRatio() != ratio) {
        pixmap_ = iconPixmap(icon_.icon, static_cast<int>(icon_.size), ratio);
    }
    if (pixmap_.isNull()) {
        return;
    }
    QPainter painter(this);
    const QSizeF size = pixmap_.deviceIndependentSize();
    // Centres an icon that isn't square: 48 by 24 points in a 48-point label starts at y = 12.
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), pixmap_);
}

} // namespace korvane
