/*
 * Paints three fallback icons with vector shapes given in fractions of the icon's side. Each
 * public method hands its painting to one helper, which makes the transparent image, scales the
 * painter so that 1.0 spans the whole side, and returns the result. Pen widths are therefore
 * fractions too, and later shapes cover earlier ones, so the drawing order matters.
 */
#include "Platform/GenericIcons.hpp"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <functional>

namespace korvane {
namespace {

// A transparent square of `side` pixels, with `draw` painting on it in a unit square.
QImage drawn(int side, const std::function<void(QPainter&)>& draw) {
    // A side of zero or less still gives a one-pixel image, since a painter cannot work on an
    // empty one.
    QImage image(std::max(side, 1), std::max(side, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(image.width(), image.height());
    draw(painter);
    return image;
}

// An outline of about a pixel at 48 pixels, kept visible at 16 and fine at 256.
QPen outline(const QColor& colour, int side) {
    // The width in pixels is divided by the side to suit the unit square: side 16 gives 1/16, one
    // pixel, and side 96 gives 2/96, two pixels.
    QPen pen(colour, std::max(1.0, side / 48.0) / std::max(side, 1));
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

QImage GenericIcons::file(int side) {
    return drawn(side, [side](QPainter& painter) {
        constexpr qreal left = 0.2, right = 0.8, top = 0.06, bottom = 0.94, fold = 0.2;
        QPainterPath page;
        page.moveTo(left, top);
        page.lineTo(right - fold, top);
        page.lineTo(right, top + fold);
        page.lineTo(right, bottom);
        page.lineTo(left, bottom);
        page.closeSubpath();
        painter.setPen(outline(QColor(0x9a, 0x99, 0x96), side));
        painter.setBrush(QColor(0xfa, 0xfa, 0xfa));
        painter.drawPath(page);
        QPainterPath corner;
        corner.moveTo(right - fold, top);
        corner.lineTo(right - fold, top + fold);
        corner.lineTo(right, top + fold);
        corner.closeSubpath();
        // The pen stays set, so the fold is outlined like the page; its slanted edge lies on the
        // page's cut corner.
        painter.setBrush(QColor(0xde, 0xdd, 0xda));
        painter.drawPath(corner);
    });
}

QImage GenericIcons::folder(int side) {
    return drawn(side, [](QPainter& painter) {
        constexpr qreal radius = 0.05;
        // Under this scale a default pen of width 1 would be as wide as the icon.
        painter.setPen(Qt::NoPen);
        QPainterPath back;
        back.addRoundedRect(QRectF(0.06, 0.26, 0.88, 0.58), radius, radius);
        QPainterPath tab;
        tab.addRoundedRect(QRectF(0.06, 0.18, 0.36, 0.16), radius, radius);
        painter.setBrush(QColor(0x35, 0x84, 0xe4));
        painter.drawPath(back.united(tab));
        painter.setBrush(QColor(0x62, 0xa0, 0xea));
        // The front starts at 0.34 and ends at 0.84 with the back, leaving a darker strip from
        // 0.26 and the tab visible above it.
        painter.drawRoundedRect(QRectF(0.06, 0.34, 0.88, 0.5), radius, radius);
    });
}

QImage GenericIcons::warning(int side) {
    return drawn(side, [](QPainter& painter) {
        const QColor yellow(0xf6, 0xd3, 0x2d);
        // A wide pen of the fill's colour rounds the triangle's corners.
        QPen rounding(yellow, 0.08);
        rounding.setJoinStyle(Qt::RoundJoin);
        painter.setPen(rounding);
        painter.setBrush(yellow);
        painter.drawPolygon(QPolygonF({{0.5, 0.1}, {0.92, 0.86}, {0.08, 0.86}}));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x3d, 0x38, 0x46));
        // The corner radius is half the bar's width, so its ends are round. The bar ends at 0.64
        // and the dot starts at 0.685, which keeps them apart.
        painter.drawRoundedRect(QRectF(0.455, 0.32, 0.09, 0.32), 0.045, 0.045);
        painter.drawEllipse(QPointF(0.5, 0.74), 0.055, 0.055);
    });
}

} // namespace korvane
