#include "Utilities/DockChromeShape.hpp"

#include "Foundation/Rounding.hpp"

#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

constexpr RawValueTable<DockChromeShape::Value, 4> chromeShapeRawValues{{
    {DockChromeShape::rounded, "rounded"},
    {DockChromeShape::capsule, "capsule"},
    {DockChromeShape::square, "square"},
    {DockChromeShape::custom, "custom"},
}};

// Half the thickness, never negative (a NaN thickness counts as 0).
double halfThickness(double thickness) {
    return thickness / 2 > 0 ? thickness / 2 : 0.0;
}

} // namespace

std::optional<DockChromeShape> DockChromeShape::fromRawValue(std::string_view raw) {
    if (auto value = enumFromRawValue(raw, chromeShapeRawValues)) {
        return DockChromeShape(*value);
    }
    return std::nullopt;
}

const std::vector<DockChromeShape>& DockChromeShape::allCases() {
    static const std::vector<DockChromeShape> cases{rounded, capsule, square, custom};
    return cases;
}

std::string_view DockChromeShape::rawValue() const {
    return rawValueOf(value_, chromeShapeRawValues);
}

std::string_view DockChromeShape::displayName() const {
    switch (value_) {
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
    switch (value_) {
    case rounded:
        return std::min(half, appleCornerRadius(thickness));
    case capsule:
        return half;
    case square:
        return 0;
    case custom:
        return std::min(half, std::isnan(configured) ? 0.0 : std::max(0.0, configured));
    }
    return 0;
}

DockChromeShape JsonCoding<DockChromeShape>::decode(const Json& j, const std::string& path) {
    return decodeRawEnum(j, path, chromeShapeRawValues, "DockChromeShape");
}

} // namespace korvane
