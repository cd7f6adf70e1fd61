#pragma once

#include "Foundation/Color.hpp"
#include "Foundation/Geometry.hpp"

namespace korvane {

// A soft shadow under a shape: its colour, how far it blurs, and how far it falls from the shape.
struct DropShadow {
    Color color;
    double radius = 0;
    // Downward: y grows downward in the views' own coordinates.
    Size offset{0, 6};
    bool operator==(const DropShadow&) const = default;
};

} // namespace korvane
