#pragma once

#include "Foundation/Json.hpp"
#include "Utilities/RoundedRectangle.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace korvane {

// The outline of a dock's bar (its chrome) and the corner radius it takes at a given thickness.
class DockChromeShape {
public:
    enum Value { rounded, capsule, square, custom };
    constexpr DockChromeShape(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    static std::optional<DockChromeShape> fromRawValue(std::string_view raw);
    static const std::vector<DockChromeShape>& allCases();
    std::string_view rawValue() const;
    std::string_view displayName() const;

    // Only a custom outline takes the radius the user configured.
    bool usesConfiguredRadius() const { return value_ == custom; }

    // The system Dock's corner radius relative to its thickness.
    static constexpr double appleRadiusRatio = 0.27;
    static double appleCornerRadius(double thickness);

    // The radius for a bar `thickness` thick, never more than half of it; `configured` counts only
    // for a custom outline, where a negative or NaN radius counts as 0.
    double cornerRadius(double thickness, double configured) const;
    RoundedRectangle shape(double thickness, double configured) const {
        return {cornerRadius(thickness, configured)};
    }

private:
    Value value_;
};

template <> struct JsonCoding<DockChromeShape> {
    static DockChromeShape decode(const Json& j, const std::string& path);
    static Json encode(DockChromeShape v) { return std::string(v.rawValue()); }
};

} // namespace korvane
