#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// A colour in the sRGB colour space; each component runs from 0 to 1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // Reads "RRGGBB" (opaque) or "RRGGBBAA" (opacity last) in hexadecimal digits of either case.
    // Number signs are removed from both ends only; anything else that is not a hex digit, or any
    // other count of digits, gives no colour.
    static std::optional<Color> fromHex(std::string_view hex);

    // "#" and six upper-case hex digits; opacity is dropped.
    std::string hexString() const;

    // The same colour with its opacity replaced.
    Color withAlphaComponent(double newAlpha) const { return {red, green, blue, newAlpha}; }

    bool operator==(const Color&) const = default;
};

} // namespace korvane
