#pragma once

#include "Foundation/Color.hpp"
#include "Models/DockStyle.hpp"
#include "Platform/SystemAppearance.hpp"
#include "Utilities/RoundedRectangle.hpp"

#include <optional>
#include <variant>
#include <vector>

namespace korvane {

// The chrome behind a dock's items (the bar, or the button of a collapsed dock) as four layers of
// one shape, drawn bottom to top over whatever frame the bar gives it: a fill chosen by the
// background style, a thin highlight along the edge, an optional tint wash and an optional border.
// Everything is decided here from the style; the widget only paints what it is given.
class DockGlassBackground {
public:
    // The shape filled with one colour at an opacity.
    struct ShapeFill {
        Color color;
        double opacity = 1;
        bool operator==(const ShapeFill&) const = default;
    };

    // The platform's translucent material, blended with what lies behind the window, kept lit
    // while the panel is not key, not emphasised, without a border, clipped to the shape and
    // shown at a view opacity.
    struct LegacyVisualEffectSurface {
        VisualEffectMaterial material;
        double alpha = 1;
        bool operator==(const LegacyVisualEffectSurface&) const = default;
    };

    using Fill = std::variant<ShapeFill, LegacyVisualEffectSurface>;

    struct GradientStop {
        Color color;
        double opacity = 1;
        // 0 at the shape's top edge, 1 at its bottom edge.
        double location = 0;
        bool operator==(const GradientStop&) const = default;
    };

    // Strokes run inside the outline (inset by half their width), with butt caps and mitred joins
    // limited at `strokeMiterLimit`, undashed.
    struct GradientStroke {
        std::vector<GradientStop> stops;
        double lineWidth = 1;
        bool operator==(const GradientStroke&) const = default;
    };

    struct ColorStroke {
        Color color;
        double opacity = 1;
        double lineWidth = 1;
        bool operator==(const ColorStroke&) const = default;
    };

    struct Layers {
        // The outline of every layer.
        RoundedRectangle chrome;
        Fill fill;
        // Composited additively (plus-lighter), so it brightens whatever is below.
        GradientStroke specularHighlight;
        // Absent when the palette has no tint.
        std::optional<ShapeFill> tint;
        // Absent when the palette has no border colour; drawn on top.
        std::optional<ColorStroke> border;
        bool operator==(const Layers&) const = default;
    };

    static constexpr double strokeMiterLimit = 10;

    explicit DockGlassBackground(DockStyle style) : style(std::move(style)) {}

    DockStyle style;

    // The colours follow the current system appearance, so each call resolves them afresh.
    Layers body() const;

private:
    Fill fillLayer(const DockPalette& palette) const;
    Fill legacyGlassLayer(const DockPalette& palette) const;
    static GradientStroke softSpecularHighlight();
    std::optional<ShapeFill> tintOverlay(const DockPalette& palette) const;
    static std::optional<ColorStroke> borderOverlay(const DockPalette& palette);
    double tintOpacity() const;
};

} // namespace korvane
