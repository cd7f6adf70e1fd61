#pragma once

#include "Foundation/Color.hpp"
#include "Models/DockStyle.hpp"
#include "Utilities/RoundedRectangle.hpp"

namespace korvane {

// The metrics every widget tile shares, so that a clock, a shelf and a pet look like one family
// inside a dock: text colour, inner margin and outline, all derived from the dock's style at each
// use. The bar's hover and drop rings of a widget row follow the same shape.
struct DockWidgetTile {
    DockWidgetTile() = delete;

    // The theme's label colour, else primaryColor().
    static Color labelColor(const DockStyle& style);
    // The system's primary text colour in the dock's colour scheme (the light scheme's when the
    // theme prefers dark content).
    static Color primaryColor(const DockStyle& style);
    // The margin between a tile's edge and its content.
    static double contentInset(const DockStyle& style);
    // The icon's rounding, but never rounder than the dock's chrome, so a square dock gets
    // square tiles.
    static double cornerRadius(const DockStyle& style);
    // A continuous rounded rectangle of that radius.
    static RoundedRectangle shape(const DockStyle& style) { return {cornerRadius(style)}; }
};

} // namespace korvane
