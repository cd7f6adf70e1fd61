/*
 * Converts by flipping y about the primary screen's height, and undoes each screen's scale for
 * pixel positions.
 */
#include "Platform/ScreenSpace.hpp"

#include <QGuiApplication>
#include <QScreen>

namespace korvane {

double ScreenSpace::primaryHeight() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary != nullptr ? primary->geometry().height() : 0;
}

QPointF ScreenSpace::qtFromPixels(const QPoint& pixels) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const double ratio = screen->devicePixelRatio();
        if (QRectF(geometry.topLeft(), QSizeF(geometry.size()) * ratio).contains(pixels)) {
            // A screen at (1920, 0) with ratio 2: pixel (2920, 500) lies 1000 and 500 inside, so
            // it becomes (2420, 250).
            return QPointF(geometry.topLeft()) + QPointF(pixels - geometry.topLeft()) / ratio;
        }
    }
    return QPointF(pixels); // on no screen: there is no scale to undo
}

Rect ScreenSpace::fromQt(const QRectF& rect, double primaryHeight) {
    // The lower edge becomes the new y: with a primary height of 1080, y 100 and height 200 give
    // 780.
    return {rect.x(), primaryHeight - rect.y() - rect.height(), rect.width(), rect.height()};
}

QRectF ScreenSpace::toQt(const Rect& rect, double primaryHeight) {
    return {rect.minX(), primaryHeight - rect.maxY(), rect.width(), rect.height()};
}

Point ScreenSpace::fromQt(const QPointF& point, double primaryHeight) {
    return {point.x(), primaryHeight - point.y()};
}

} // namespace korvane
