#pragma once

#include "Foundation/Geometry.hpp"

#include <QPointF>
#include <QRectF>

namespace korvane {

// The one conversion between Qt's global space (origin at the top left of the primary screen,
// y growing downward) and the bottom-left global space the core works in, where the primary
// screen's bottom edge is y = 0.
class ScreenSpace {
public:
    // The primary screen's height, the pivot of the flip; 0 without screens.
    static double primaryHeight();

    static Rect fromQt(const QRectF& rect, double primaryHeight);
    static QRectF toQt(const Rect& rect, double primaryHeight);
    static Point fromQt(const QPointF& point, double primaryHeight);

    // A point in the X server's pixels on the root window to Qt's global space: Qt keeps each
    // screen's top-left corner where the server has it and scales what lies within the screen.
    static QPointF qtFromPixels(const QPoint& pixels);

    static Rect fromQt(const QRectF& rect) { return fromQt(rect, primaryHeight()); }
    static QRectF toQt(const Rect& rect) { return toQt(rect, primaryHeight()); }
    static Point fromQt(const QPointF& point) { return fromQt(point, primaryHeight()); }
};

} // namespace korvane
