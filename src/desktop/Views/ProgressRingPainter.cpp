/*
 * Draws one still frame of the spinner; the turning comes from callers repainting with a later
 * uptime.
 */
#include "Views/ProgressRingPainter.hpp"

#include "Utilities/ProgressSpinner.hpp"

#include <QPainter>
#include <cmath>

namespace korvane {

void paintProgressRing(QPainter& painter, QPointF centre, const QColor& color, double uptime) {
    constexpr double radius = 8;
    painter.save();
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Qt counts angles counter-clockwise in sixteenths of a degree.
    const int start = static_cast<int>(std::lround((90 - ProgressSpinner::angle(uptime)) * 16));
    // The negative span runs clockwise and leaves a quarter open. At angle 0 the start is 90 * 16
    // = 1440, the top.
    painter.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), start,
                    -270 * 16);
    painter.restore();
}

} // namespace korvane
