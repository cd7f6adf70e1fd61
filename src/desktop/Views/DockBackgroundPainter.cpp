#include "Views/DockBackgroundPainter.hpp"

#include "Platform/SystemAppearance.hpp"
#include "Views/DorezOrozView.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <algorithm>

namespace korvane {
namespace {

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

} // namespace

QColor DockBackgroundPainter::qColor(const Color& color, double opacity) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue),
                            static_cast<float>(std::clamp(color.alpha * opacity, 0.0, 1.0)));
}

Color DockBackgroundPainter::materialColor(VisualEffectMaterial material, const SystemAppearance& appearance,
                                           ThemeColorScheme scheme) {
    return material == VisualEffectMaterial::hudWindow
               ? hudColor
               : scheme.windowBackgroundColor(appearance.windowBackgroundColor());
}

void DockBackgroundPainter::paintDropRing(QPainter& painter, const QRectF& rect,
                                          const RoundedRectangle& chrome, const QColor& color) {
    const double inset = DorezOrozView::dropRingLineWidth / 2;
    painter.setPen(QPen(color, DorezOrozView::dropRingLineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chromePath(rect.adjusted(inset, inset, -inset, -inset), chrome));
}

QPainterPath DockBackgroundPainter::chromePath(const QRectF& rect, const RoundedRectangle& chrome) {
    const double radius = std::clamp(chrome.cornerRadius, 0.0, std::min(rect.width(), rect.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void DockBackgroundPainter::paint(QPainter& painter, const QRectF& rect,
                                  const DockGlassBackground::Layers& layers,
                                  const SystemAppearance& appearance, ThemeColorScheme scheme, bool opaque) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath chrome = chromePath(rect, layers.chrome);

    const FillColor fill = fillColor(layers.fill, appearance, scheme);
    painter.fillPath(chrome, qColor(fill.color.withAlphaComponent(opaque ? 1 : fill.color.alpha),
                                    opaque ? 1 : fill.opacity));

    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    for (const auto& stop : layers.specularHighlight.stops) {
        gradient.setColorAt(stop.location, qColor(stop.color, stop.opacity));
    }
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    strokeInside(painter, rect, layers.chrome, layers.specularHighlight.lineWidth, QBrush(gradient));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    if (layers.tint) {
        painter.fillPath(chrome, qColor(layers.tint->color, layers.tint->opacity));
    }
    if (layers.border) {
        strokeInside(painter, rect, layers.chrome, layers.border->lineWidth,
                     QBrush(qColor(layers.border->color, layers.border->opacity)));
    }
    painter.restore();
}

} // namespace korvane
