#include "Views/DockGlassBackground.hpp"

namespace korvane {
namespace {

const Color white{1, 1, 1, 1};

// A material-less translucent bar keeps only a faint trace of the theme colour, so the desktop
// shows through as it would through glass.
constexpr double bareGlassFillShare = 0.18;

// The highlight: a hairline that is brightest along the top, where light would catch the edge.
constexpr double highlightLineWidth = 0.5;
constexpr double highlightTopOpacity = 0.38;
constexpr double highlightMiddleOpacity = 0.10;
constexpr double highlightBottomOpacity = 0.04;

// The border: a fine line, slightly see-through so it softens against the fill.
constexpr double borderLineWidth = 0.75;
constexpr double borderOpacity = 0.85;

} // namespace

DockGlassBackground::Layers DockGlassBackground::body() const {
    const DockPalette palette = style.palette();
    return {style.chromeShape(), fillLayer(palette), softSpecularHighlight(), tintOverlay(palette),
            borderOverlay(palette)};
}

DockGlassBackground::GradientStroke DockGlassBackground::softSpecularHighlight() {
    return {{{white, highlightTopOpacity, 0},
             {white, highlightMiddleOpacity, 0.5},
             {white, highlightBottomOpacity, 1}},
            highlightLineWidth};
}

std::optional<DockGlassBackground::ShapeFill>
DockGlassBackground::tintOverlay(const DockPalette& palette) const {
    if (!palette.tint) {
        return std::nullopt;
    }
    return ShapeFill{*palette.tint, style.backgroundAlpha * tintOpacity()};
}

std::optional<DockGlassBackground::ColorStroke>
DockGlassBackground::borderOverlay(const DockPalette& palette) {
    if (!palette.border) {
        return std::nullopt;
    }
    return ColorStroke{*palette.border, borderOpacity, borderLineWidth};
}

DockGlassBackground::Fill DockGlassBackground::fillLayer(const DockPalette& palette) const {
    switch (style.backgroundStyle) {
    case DockStyle::BackgroundStyle::solid:
        return ShapeFill{palette.background, style.backgroundAlpha};
    case DockStyle::BackgroundStyle::transparent:
    case DockStyle::BackgroundStyle::liquidGlass:
        // No window system here offers the newer glass material, so a glass dock takes the
        // translucent layer it falls back to on systems without it.
        return legacyGlassLayer(palette);
    }
    return legacyGlassLayer(palette);
}

DockGlassBackground::Fill DockGlassBackground::legacyGlassLayer(const DockPalette& palette) const {
    if (style.backgroundMaterial == DockStyle::BackgroundMaterial::none) {
        return ShapeFill{palette.background, style.backgroundAlpha * bareGlassFillShare};
    }
    return LegacyVisualEffectSurface{style.backgroundMaterial.nsVisualEffectMaterial(),
                                     style.backgroundAlpha};
}

double DockGlassBackground::tintOpacity() const {
    // Share of the background opacity the tint wash gets: faint over an opaque fill, strongest
    // over the clear materials, where it carries most of the colour.
    switch (style.backgroundStyle) {
    case DockStyle::BackgroundStyle::solid:
        return 0.1;
    case DockStyle::BackgroundStyle::transparent:
        return 0.22;
    case DockStyle::BackgroundStyle::liquidGlass:
        return 0.16;
    }
    return 0.1;
}

} // namespace korvane
