/*
 * Turns the shapes, colours and opacities chosen by the views into QPainter calls. The painting
 * methods save and restore the painter, so a caller's pen, font and opacity survive them. A tile
 * is drawn from the back: paintTile lays the plate and returns the area left for the content,
 * which the line, image and symbol methods can then fill.
 */
#include "Views/DockWidgetTilePainter.hpp"

#include "Platform/DesktopImages.hpp"
#include "Views/DockBackgroundPainter.hpp"
#include "Views/DockWidgetTile.hpp"
#include "Views/SymbolGlyph.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <algorithm>

namespace korvane {

QRectF DockWidgetTilePainter::paintTile(QPainter& painter, const QRectF& rect, const DockStyle& style) {
    paintBackground(painter, rect, DockWidgetTileBackground{style}.body());
    const double inset = DockWidgetTile::contentInset(style);
    return rect.adjusted(inset, inset, -inset, -inset);
}

void DockWidgetTilePainter::paintBackground(QPainter& painter, const QRectF& rect,
                                            const DockWidgetTileBackground::Layers& layers) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(DockBackgroundPainter::chromePath(rect, layers.shape),
                     DockBackgroundPainter::qColor(layers.fill.color, layers.fill.opacity));
    // Inside the edge: the outline inset by half the line width.
    const double half = layers.border.lineWidth / 2;
    painter.setPen(QPen(DockBackgroundPainter::qColor(layers.border.color, layers.border.opacity),
                        layers.border.lineWidth));
    painter.setBrush(Qt::NoBrush);
    RoundedRectangle inner = layers.shape;
    // Less radius by the same inset keeps the corners concentric, 12 becoming 11 for that line;
    // the floor of 0 serves square corners.
    inner.cornerRadius = std::max(0.0, inner.cornerRadius - half);
    painter.drawPath(DockBackgroundPainter::chromePath(rect.adjusted(half, half, -half, -half), inner));
    painter.restore();
}

// The font must be sized in pixels, as font() makes it: pixelSize() is -1 for one sized in points,
// which would shrink to 1 pixel.
void DockWidgetTilePainter::paintLine(QPainter& painter, const QRectF& rect, const QString& text, QFont font,
                                      const Color& color, double opacity, double minimumScale) {
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    if (width > rect.width() && width > 0) {
        // Text 100 wide in a rect of 80 scales by 0.8. At 200 wide it would need 0.4, so a minimum
        // of 0.7 holds and the rest is elided.
        const double scale = std::max(minimumScale, rect.width() / width);
        // Cut down to a whole pixel, not rounded, so that 10.4 gives 10 and the text is not made
        // wider than the scale allows.
        font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * scale)));
    }
    const QFontMetricsF metrics(font);
    painter.save();
    painter.setFont(font);
    painter.setPen(DockBackgroundPainter::qColor(color, opacity));
    painter.drawText(rect, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, rect.width()));
    painter.restore();
}

QFont DockWidgetTilePainter::font(double pixelSize, QFont::Weight weight) {
    QFont f;
    // Rounds to the nearest pixel, 12.5 to 13, and stays at least 1, as Qt rejects a size of 0.
    f.setPixelSize(std::max(1, static_cast<int>(pixelSize + 0.5)));
    f.setWeight(weight);
    return f;
}

void DockWidgetTilePainter::paintImage(QPainter& painter, const QRectF& rect, const Image& image,
                                       double opacity) {
    // An image whose representation is not a QtImage draws nothing, just like an empty one.
    const auto* source = dynamic_cast<const QtImage*>(image.representation());
    if (source == nullptr || source->image().isNull()) {
        return;
    }
    // Scales up as well as down: 200 by 100 in a 50-pixel square becomes 50 by 25, centred with
    // 12.5 free above and below.
    const QSizeF fitted = QSizeF(source->image().size()).scaled(rect.size(), Qt::KeepAspectRatio);
    const QRectF target(rect.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Multiplied, so an opacity the caller has already set still counts: 0.5 on 0.5 paints at
    // 0.25.
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(target, source->image());
    painter.restore();
}

void DockWidgetTilePainter::paintSymbol(QPainter& painter, const QRectF& rect, std::string_view symbol,
                                        const Color& color, double opacity) {
    const double side = std::min(rect.width(), rect.height());
    // side is in logical pixels; the device's pixel ratio goes along so the glyph can be made for
    // the real resolution. A rect of 40 by 24 gets a 24-pixel square, 8 in from the left.
    const QPixmap pixmap = symbolPixmap(symbol, side, DockBackgroundPainter::qColor(color),
                                        painter.device()->devicePixelRatioF());
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawPixmap(QPointF(rect.center().x() - side / 2, rect.center().y() - side / 2), pixmap);
    painter.restore();
}

} // namespace korvane
