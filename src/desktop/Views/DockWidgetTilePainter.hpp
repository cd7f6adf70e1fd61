#pragma once

#include "Foundation/Color.hpp"
#include "Foundation/Geometry.hpp"
#include "Models/DockStyle.hpp"
#include "Platform/Image.hpp"
#include "Views/Widgets/DockWidgetTileBackground.hpp"

#include <QFont>
#include <QRectF>
#include <QString>
#include <string_view>

class QPainter;

namespace korvane {

// Paints what the widget views decided: the tile's plate and one-line texts that shrink to fit.
class DockWidgetTilePainter {
public:
    static void paintBackground(QPainter& painter, const QRectF& rect,
                                const DockWidgetTileBackground::Layers& layers);

    // The tile's plate for `style`, unhighlighted; returns the area inside its content inset.
    static QRectF paintTile(QPainter& painter, const QRectF& rect, const DockStyle& style);

    // One line centred in `rect`, shrunk down to `minimumScale` of its size before it is cut.
    static void paintLine(QPainter& painter, const QRectF& rect, const QString& text, QFont font,
                          const Color& color, double opacity, double minimumScale);

    // A font of `pointSize` pixels (the views' sizes are points of a 1:1 display) and a weight.
    static QFont font(double pixelSize, QFont::Weight weight);

    // The image fitted into `rect`, keeping its aspect ratio; nothing for an empty image.
    static void paintImage(QPainter& painter, const QRectF& rect, const Image& image, double opacity = 1);

    // The views' tile geometry (y downward, as Qt's within a widget) and Qt's.
    static QRectF qRect(const Rect& rect) { return {rect.minX(), rect.minY(), rect.width(), rect.height()}; }
    static Rect rect(const QRectF& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }
    static Point point(const QPointF& point) { return {point.x(), point.y()}; }

    // The named symbol in `color`, fitted into `rect`, as text is drawn on the tile.
    static void paintSymbol(QPainter& painter, const QRectF& rect, std::string_view symbol,
                            const Color& color, double opacity);
};

} // namespace korvane
