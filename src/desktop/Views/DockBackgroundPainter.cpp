#include "Views/DockBackgroundPainter.hpp"

#include "Platform/SystemAppearance.hpp"
#include "Views/DorezOrozView.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <algorithm>

namespace korvane {
namespace {

// How far along each edge, in radii, a continuous corner begins.
constexpr double continuousCornerExtent = 1.52866483;

// Steps of a soft shadow: enough to read as a blur, few enough to stay cheap.
constexpr int shadowSteps = 6;

// The heads-up display material: a dark, neutral surface under light content.
constexpr Color hudColor{0.16, 0.16, 0.17, 1};

struct FillColor {
    Color color;
    double opacity;
};

FillColor fillColor(const DockGlassBackground::Fill& fill, const SystemAppearance& appearance,
                    ThemeColorScheme scheme) {
    if (const auto* shape = std::get_if<DockGlassBackground::ShapeFill>(&fill)) {
        return {shape->color, shape->opacity};
    }
    const auto& surface = std::get<DockGlassBackground::LegacyVisualEffectSurface>(fill);
    return {DockBackgroundPainter::materialColor(surface.material, appearance, scheme), surface.alpha};
}

// A stroke that runs inside the outline: the path of the rectangle inset by half the width.
void strokeInside(QPainter& painter, const QRectF& rect, const RoundedRectangle& chrome, double width,
                  const QBrush& brush) {
    const double inset = width / 2;
    const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
    RoundedRectangle insetChrome{std::max(0.0, chrome.cornerRadius - inset)};
    QPen pen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(DockGlassBackground::strokeMiterLimit);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(DockBackgroundPainter::chromePath(inner, insetChrome));
}

// Whether `area` lies where the chrome is a plain rectangle: clear of the rounded corners (their
// curve begins continuousCornerExtent radii along each edge) and of the lines stroked along the
// edges, antialiasing included.
bool plainInside(const QRectF& rect, const DockGlassBackground::Layers& layers, const QRectF& area) {
    const double half = std::min(rect.width(), rect.height()) / 2;
    const double corner = std::clamp(layers.chrome.cornerRadius, 0.0, half) * continuousCornerExtent + 1;
    const double line =
        std::max(layers.specularHighlight.lineWidth, layers.border ? layers.border->lineWidth : 0.0) + 1;
    return rect.adjusted(corner, line, -corner, -line).contains(area) ||
           rect.adjusted(line, corner, -line, -corner).contains(area);
}

} // namespace

QColor DockBackgroundPainter::qColor(const Color& color, double opacity) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue),
                            static_cast<float>(std::clamp(color.alpha * opacity, 0.0, 1.0)));
}

Color DockBackgroundPainter::color(const QColor& color) {
    const QColor rgb = color.toRgb();
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

Color DockBackgroundPainter::materialColor(VisualEffectMaterial material, const SystemAppearance& appearance,
                                           ThemeColorScheme scheme) {
    return material == VisualEffectMaterial::hudWindow
               ? hudColor
               : scheme.windowBackgroundColor(appearance.windowBackgroundColor());
}

Color DockBackgroundPainter::opaqueColor(const DockGlassBackground::Layers& layers,
                                         const SystemAppearance& appearance, ThemeColorScheme scheme) {
    const Color fill = fillColor(layers.fill, appearance, scheme).color.withAlphaComponent(1);
    if (!layers.tint) {
        return fill;
    }
    const Color& tint = layers.tint->color;
    return tint.withAlphaComponent(tint.alpha * layers.tint->opacity).composited(fill);
}

void DockBackgroundPainter::paintDropRing(QPainter& painter, const QRectF& rect,
                                          const RoundedRectangle& chrome, const QColor& color) {
    const double inset = DorezOrozView::dropRingLineWidth / 2;
    painter.setPen(QPen(color, DorezOrozView::dropRingLineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chromePath(rect.adjusted(inset, inset, -inset, -inset), chrome));
}

void DockBackgroundPainter::paintShadow(QPainter& painter, const QRectF& rect, const RoundedRectangle& chrome,
                                        const DropShadow& shadow) {
    const double spread = shadow.radius / 2;
    const QRectF base = rect.translated(shadow.offset.width, shadow.offset.height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int step = shadowSteps; step >= 1; --step) {
        const double grow = spread * step / shadowSteps;
        painter.fillPath(
            chromePath(base.adjusted(-grow, -grow, grow, grow), RoundedRectangle{chrome.cornerRadius + grow}),
            qColor(shadow.color, 1.0 / shadowSteps));
    }
    painter.restore();
}

QPainterPath DockBackgroundPainter::chromePath(const QRectF& rect, const RoundedRectangle& chrome) {
    const double half = std::min(rect.width(), rect.height()) / 2;
    const double radius = std::clamp(chrome.cornerRadius, 0.0, half);
    QPainterPath path;
    // The continuous corner begins further along each edge than a circular one; where two corners
    // would meet (a capsule), the circular arc takes over.
    if (radius <= 0 || radius * continuousCornerExtent > half) {
        path.addRoundedRect(rect, radius, radius);
        return path;
    }
    // One corner from its start on an edge to its end on the next, as offsets from the corner
    // point in units of the radius: `along` runs back along the incoming edge, `across` out along
    // the next one. Three cubic segments approximate the curve whose curvature rises smoothly.
    struct Offsets {
        double along;
        double across;
    };
    static constexpr Offsets curve[] = {
        {1.08849323, 0},          {0.86840689, 0},          {0.63149399, 0.07491100},
        {0.37282392, 0.16905768}, {0.16905768, 0.37282392}, {0.07491100, 0.63149399},
        {0, 0.86840689},          {0, 1.08849323},          {0, continuousCornerExtent},
    };
    const QPointF corners[] = {rect.topRight(), rect.bottomRight(), rect.bottomLeft(), rect.topLeft()};
    // Unit vectors of each corner's incoming edge and of the edge leaving it, clockwise.
    const QPointF incoming[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    path.moveTo(rect.topLeft() + QPointF(radius * continuousCornerExtent, 0));
    for (int i = 0; i < 4; ++i) {
        const QPointF& outgoing = incoming[(i + 1) % 4];
        const auto at = [&](const Offsets& o) {
            return corners[i] - incoming[i] * (o.along * radius) + outgoing * (o.across * radius);
        };
        path.lineTo(at({continuousCornerExtent, 0}));
        for (int segment = 0; segment < 3; ++segment) {
            path.cubicTo(at(curve[segment * 3]), at(curve[segment * 3 + 1]), at(curve[segment * 3 + 2]));
        }
    }
    path.closeSubpath();
    return path;
}

QRegion DockBackgroundPainter::chromeRegion(const QRectF& rect, const RoundedRectangle& chrome) {
    return QRegion(chromePath(rect, chrome).toFillPolygon().toPolygon());
}

void DockBackgroundPainter::paint(QPainter& painter, const QRectF& rect,
                                  const DockGlassBackground::Layers& layers,
                                  const SystemAppearance& appearance, ThemeColorScheme scheme, bool opaque,
                                  const QRectF& area) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Away from its rounded corners and the lines along its edges the chrome is a plain rectangle:
    // an area there (a running dot drawn again) is filled as one, with the same pixels, and no
    // line reaches it.
    const bool plain = plainInside(rect, layers, area);
    const QPainterPath chrome = plain ? QPainterPath() : chromePath(rect, layers.chrome);
    const auto fillChrome = [&](const QColor& color) {
        if (plain) {
            painter.fillRect(area, color);
        } else {
            painter.fillPath(chrome, color);
        }
    };

    const FillColor fill = fillColor(layers.fill, appearance, scheme);
    fillChrome(
        qColor(fill.color.withAlphaComponent(opaque ? 1 : fill.color.alpha), opaque ? 1 : fill.opacity));

    if (!plain) {
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        for (const auto& stop : layers.specularHighlight.stops) {
            gradient.setColorAt(stop.location, qColor(stop.color, stop.opacity));
        }
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        strokeInside(painter, rect, layers.chrome, layers.specularHighlight.lineWidth, QBrush(gradient));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    if (layers.tint) {
        fillChrome(qColor(layers.tint->color, layers.tint->opacity));
    }
    if (layers.border && !plain) {
        strokeInside(painter, rect, layers.chrome, layers.border->lineWidth,
                     QBrush(qColor(layers.border->color, layers.border->opacity)));
    }
    painter.restore();
}

} // namespace korvane
