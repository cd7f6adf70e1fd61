#pragma once

#include <QColor>
#include <QPointF>

class QPainter;

namespace korvane {

// Draws the turning progress indicator centred on `centre` as it stands at `uptime`: three
// quarters of a 16-pixel circle.
void paintProgressRing(QPainter& painter, QPointF centre, const QColor& color, double uptime);

} // namespace korvane
