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

    // The opaque colour that shows where this colour is drawn over an opaque `background`.
    Color composited(const Color& background) const;
    // How plainly an opaque `foreground` stands out from an opaque `background` to the eye, in the
    // perceptual lightness-contrast measure proposed for the next accessibility guidelines: 0 when
    // they cannot be told apart, about 106 for black on white and 108 for white on black. Unlike a
    // plain luminance ratio it weighs dark pairs as the eye does, fainter than light ones.
    static double lightnessContrast(const Color& foreground, const Color& background);
    // The contrast ratio of the accessibility guidelines, from 1 (no difference) to 21 (black and
    // white), of `foreground` drawn over the opaque `background`, its opacity included.
    static double contrastRatio(const Color& foreground, const Color& background);
    // The least lightness contrast at which a shape (an outline, a circle) and a text read.
    static constexpr double minimumShapeContrast = 15;
    static constexpr double minimumTextContrast = 45;
    // This colour, its opacity raised in hundredths of `mostOpacity` until, drawn over an opaque
    // `background`, it stands out from it by `minimumContrast`, or it reaches `mostOpacity`: as
    // faint as it can be while it shows.
    Color raisedToContrast(const Color& background, double minimumContrast, double mostOpacity = 1) const;

    bool operator==(const Color&) const = default;
};

} // namespace korvane
