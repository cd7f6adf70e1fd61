/*
 * Turns an outline and a bar thickness into a corner radius: each outline picks its own rule, and
 * the curved ones are held to the same limit of half the thickness. It also supplies the display
 * names.
 */
#include "Utilities/DockChromeShape.hpp"

#include "Foundation/Rounding.hpp"

#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

// Half the thickness, never negative (a NaN thickness counts as 0).
double halfThickness(double thickness) {
    // NaN fails the comparison, so it takes the 0 branch along with negative values.
    return thickness / 2 > 0 ? thickness / 2 : 0.0;
}

} // namespace

std::string_view DockChromeShape::displayName() const {
    switch (Value(*this)) {
    case rounded:
        return "Rounded (macOS)";
    case capsule:
        return "Capsule";
    case square:
        return "Square";
    case custom:
        return "Custom";
    }
    return {};
}

double DockChromeShape::appleCornerRadius(double thickness) {
    return nearest(thickness * appleRadiusRatio);
}

double DockChromeShape::cornerRadius(double thickness, double configured) const {
    const double half = halfThickness(thickness);
    switch (Value(*this)) {
    case rounded:
        return std::min(half, appleCornerRadius(thickness));
    case capsule:
        return half;
    case square:
        return 0;
    case custom:
        // At thickness 60, a configured 50 is cut to 30 and a configured -5 becomes 0.
        return std::min(half, std::isnan(configured) ? 0.0 : std::max(0.0, configured));
    }
    return 0;
}

} // namespace korvane
