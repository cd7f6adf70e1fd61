#include "Views/TrayStatusItem.hpp"

#include "Platform/ScreenSpace.hpp"

#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace korvane {
namespace {

// The dock symbol: a rounded window with a bar of three tiles along its bottom, drawn at the
// sizes trays ask for.
QIcon dockSymbolIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const double unit = size / 18.0;
        painter.setPen(QPen(QColor(235, 235, 235), 1.5 * unit));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(1.5 * unit, 2.5 * unit, 15 * unit, 13 * unit), 2.5 * unit, 2.5 * unit);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(235, 235, 235));
        for (int tile = 0; tile < 3; ++tile) {
            painter.drawRoundedRect(QRectF((4 + tile * 3.8) * unit, 10.5 * unit, 2.8 * unit, 2.8 * unit),
                                    0.6 * unit, 0.6 * unit);
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

std::unique_ptr<TrayStatusItem> TrayStatusItem::create(const QString& toolTip,
                                                       std::function<void()> onClick) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return nullptr;
    }
    auto icon = std::make_unique<QSystemTrayIcon>(dockSymbolIcon());
    icon->setToolTip(toolTip);
    QObject::connect(icon.get(), &QSystemTrayIcon::activated,
                     [onClick = std::move(onClick)](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                             onClick();
                         }
                     });
    icon->show();
    return std::unique_ptr<TrayStatusItem>(new TrayStatusItem(std::move(icon)));
}

TrayStatusItem::TrayStatusItem(std::unique_ptr<QSystemTrayIcon> icon) : icon_(std::move(icon)) {}

TrayStatusItem::~TrayStatusItem() = default;

std::optional<Rect> TrayStatusItem::frame() const {
    const QRect geometry = icon_->geometry();
    if (geometry.isEmpty()) {
        return std::nullopt;
    }
    return ScreenSpace::fromQt(QRectF(geometry));
}

} // namespace korvane
