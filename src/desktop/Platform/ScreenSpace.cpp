#include "Platform/ScreenSpace.hpp"

#include <QGuiApplication>
#include <QScreen>

namespace korvane {

double ScreenSpace::primaryHeight() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary != nullptr ? primary->geometry().height() : 0;
}

Rect ScreenSpace::fromQt(const QRectF& rect, double primaryHeight) {
    return {rect.x(), primaryHeight - rect.y() - rect.height(), rect.width(), rect.height()};
}

QRectF ScreenSpace::toQt(const Rect& rect, double primaryHeight) {
    return {rect.minX(), primaryHeight - rect.maxY(), rect.width(), rect.height()};
}

Point ScreenSpace::fromQt(const QPointF& point, double primaryHeight) {
    return {point.x(), primaryHeight - point.y()};
}

} // namespace korvane
