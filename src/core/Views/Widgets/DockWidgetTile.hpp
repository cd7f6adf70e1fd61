#pragma once

#include "Foundation/Color.hpp"
#include "Models/DockStyle.hpp"
#include "Utilities/RoundedRectangle.hpp"

namespace korvane {

// The metrics every widget tile shares, so that a clock, a shelf and a pet look like one family
// inside a dock: text colour, inner margin and outline, all derived from the dock's style at each
// use.
class DockWidgetTile {
public:
    DockWidgetTile() = delete;

    // The theme's label colour, else the system's primary text colour.
    static Color labelColor(const DockStyle& style);
    // The margin between a tile's edge and its content.
    static double contentInset(const DockStyle& style);
    // Never rounder than the dock's own chrome, so a square dock gets square tiles.
    static double cornerRadius(const DockStyle& style);
    static RoundedRectangle shape(const DockStyle& style);
};

// The tinted, outlined plate behind a widget's content. The shelf lights it up while files are
// dragged over it; the other widgets keep it plain.
struct DockWidgetTileBackground {
    // The shape filled with the accent colour.
    struct Fill {
        Color color;
        double opacity = 0;
        bool operator==(const Fill&) const = default;
    };
    // Drawn inside the shape's edge (inset by half the line width), antialiased.
    struct Border {
        Color color;
        double opacity = 0;
        double lineWidth = 0;
        bool operator==(const Border&) const = default;
    };
    struct Layers {
        RoundedRectangle shape;
        Fill fill;
        Border border;
        bool operator==(const Layers&) const = default;
    };

    DockStyle style;
    bool isHighlighted = false;

    Layers body() const;
};

} // namespace korvane
