#pragma once

#include "Foundation/Color.hpp"
#include "Models/DockStyle.hpp"
#include "Utilities/RoundedRectangle.hpp"

namespace korvane {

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
    // On the way between plain (0) and lit (1), while the highlight eases in or out.
    Layers body(double highlight) const;
};

} // namespace korvane
