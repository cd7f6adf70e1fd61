#pragma once

#include "Views/DockGlassBackground.hpp"
#include "Views/DropShadow.hpp"
#include "Views/ThemeColorScheme.hpp"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QRegion>

class QPainter;

namespace korvane {

class SystemAppearance;

// Paints the layers DockGlassBackground decided into a rectangle. With `opaque` (no compositor
// blends the window with what lies behind it) the fill is drawn at full opacity in the same
// colour, so the bar never shows the black of an uncomposited transparent pixel.
class DockBackgroundPainter {
public:
    // Only `area` of it is drawn (the painter's clip holds no more).
    static void paint(QPainter& painter, const QRectF& rect, const DockGlassBackground::Layers& layers,
                      const SystemAppearance& appearance, ThemeColorScheme scheme, bool opaque,
                      const QRectF& area);

    // The outline every layer shares.
    static QPainterPath chromePath(const QRectF& rect, const RoundedRectangle& chrome);
    // The pixels inside chromePath(): what a window is cut to where no compositor runs, so that
    // beyond its rounded corners the screen shows what lies beneath.
    static QRegion chromeRegion(const QRectF& rect, const RoundedRectangle& chrome);

    // The ring that marks a drop target: a line of the drop-ring width just inside `rect`, so it
    // never spills onto a neighbour, following `chrome`'s corners.
    static void paintDropRing(QPainter& painter, const QRectF& rect, const RoundedRectangle& chrome,
                              const QColor& color);

    // A soft shadow of the shape `chrome` gives `rect`, moved by the shadow's offset: a few
    // outlines widening over half its blur radius, each a share of its colour, which reads as a
    // blur and stays cheap to draw at every frame.
    static void paintShadow(QPainter& painter, const QRectF& rect, const RoundedRectangle& chrome,
                            const DropShadow& shadow);

    // The colour the layers show inside the chrome where nothing blends them with what lies
    // behind: the fill at full opacity under the tint. What the bar's content must read on.
    static Color opaqueColor(const DockGlassBackground::Layers& layers, const SystemAppearance& appearance,
                             ThemeColorScheme scheme);

    static QColor qColor(const Color& color, double opacity = 1);
    static Color color(const QColor& color);

    // There is no blurred material on this desktop: each one is its flat colour, the window
    // background (in the content's colour scheme) for the light ones and a dark grey for the
    // heads-up display.
    static Color materialColor(VisualEffectMaterial material, const SystemAppearance& appearance,
                               ThemeColorScheme scheme);
};

} // namespace korvane
