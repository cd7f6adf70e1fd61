#include "Foundation/Color.hpp"

#include "Foundation/Rounding.hpp"
#include "Foundation/Text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace korvane {
namespace {

double componentOf(std::uint32_t value, int shift) {
    return static_cast<double>((value >> shift) & 0xFF) / 255.0;
}

// A component as a byte. Out-of-range and NaN components are clamped so the text always keeps
// exactly two digits per component.
int byteOf(double component) {
    const double clamped = std::isnan(component) ? 0.0 : std::clamp(component, 0.0, 1.0);
    return static_cast<int>(nearest(clamped * 255.0));
}

} // namespace

std::optional<Color> Color::fromHex(std::string_view hex) {
    const auto first = hex.find_first_not_of('#');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const auto digits = hex.substr(first, hex.find_last_not_of('#') - first + 1);
    if (digits.size() != 6 && digits.size() != 8) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : digits) {
        const auto digit = hexDigitValue(c);
        if (!digit) {
            return std::nullopt;
        }
        value = (value << 4) | *digit;
    }
    if (digits.size() == 6) {
        return Color{componentOf(value, 16), componentOf(value, 8), componentOf(value, 0), 1.0};
    }
    return Color{componentOf(value, 24), componentOf(value, 16), componentOf(value, 8),
                 componentOf(value, 0)};
}

std::string Color::hexString() const {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byteOf(red), byteOf(green), byteOf(blue));
    return text;
}

} // namespace korvane
