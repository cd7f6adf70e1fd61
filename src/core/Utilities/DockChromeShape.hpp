#pragma once

#include "Foundation/Json.hpp"
#include "Foundation/RawEnum.hpp"
#include "Utilities/RoundedRectangle.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace korvane {

// The outline of a dock's bar (its chrome) and the corner radius it takes at a given thickness.
struct DockChromeShapeCases {
    enum Value { rounded, capsule, square, custom };
};
class DockChromeShape : public RawEnum<DockChromeShape, DockChromeShapeCases> {
public:
    using RawEnum::RawEnum;
    static constexpr RawValueTable<Value, 4> rawValues{{
        {rounded, "rounded"},
        {capsule, "capsule"},
        {square, "square"},
        {custom, "custom"},
    }};
    std::string_view displayName() const;

    // Only a custom outline takes the radius the user configured.
    bool usesConfiguredRadius() const { return *this == custom; }

    // The system Dock's corner radius relative to its thickness.
    static constexpr double appleRadiusRatio = 0.27;
    static double appleCornerRadius(double thickness);

    // The radius for a bar `thickness` thick, never more than half of it; `configured` counts only
    // for a custom outline, where a negative or NaN radius counts as 0.
    double cornerRadius(double thickness, double configured) const;
    RoundedRectangle shape(double thickness, double configured) const {
        return {cornerRadius(thickness, configured)};
    }
};

} // namespace korvane
