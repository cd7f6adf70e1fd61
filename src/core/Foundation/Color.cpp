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

// The screen luminance of a colour, with near-black lifted as the eye sees flare on a display.
double screenLuminance(const Color& color) {
    const double luminance = 0.2126729 * std::pow(color.red, 2.4) + 0.7151522 * std::pow(color.green, 2.4) +
                             0.0721750 * std::pow(color.blue, 2.4);
    constexpr double blackThreshold = 0.022;
    return luminance < blackThreshold ? luminance + std::pow(blackThreshold - luminance, 1.414) : luminance;
}

// The relative luminance of the accessibility guidelines: the sRGB curve undone, then weighed.
double relativeLuminance(const Color& color) {
    const auto linear = [](double component) {
        return component <= 0.04045 ? component / 12.92 : std::pow((component + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

} // namespace

double Color::contrastRatio(const Color& foreground, const Color& background) {
    const double shown = relativeLuminance(foreground.composited(background));
    const double under = relativeLuminance(background);
    // A twentieth for the light a screen reflects, so that black on black is 1, not undefined.
    return (std::max(shown, under) + 0.05) / (std::min(shown, under) + 0.05);
}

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

Color Color::composited(const Color& background) const {
    const auto mix = [this](double over, double under) { return over * alpha + under * (1 - alpha); };
    return {mix(red, background.red), mix(green, background.green), mix(blue, background.blue), 1};
}

Color Color::raisedToContrast(const Color& background, double minimumContrast, double mostOpacity) const {
    const double step = mostOpacity / 100;
    Color raised = *this;
    while (raised.alpha < mostOpacity &&
           lightnessContrast(raised.composited(background), background) < minimumContrast) {
        raised.alpha = std::min(mostOpacity, raised.alpha + step);
    }
    return raised;
}

double Color::lightnessContrast(const Color& foreground, const Color& background) {
    const double text = screenLuminance(foreground);
    const double ground = screenLuminance(background);
    if (std::abs(ground - text) < 0.0005) {
        return 0;
    }
    // Dark on light and light on dark follow curves of their own; below a tenth the eye sees no
    // useful difference.
    constexpr double scale = 1.14;
    constexpr double offset = 0.027;
    constexpr double clip = 0.1;
    const double contrast = ground > text ? (std::pow(ground, 0.56) - std::pow(text, 0.57)) * scale
                                          : (std::pow(text, 0.62) - std::pow(ground, 0.65)) * scale;
    return contrast < clip ? 0 : (contrast - offset) * 100;
}

std::string Color::hexString() const {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byteOf(red), byteOf(green), byteOf(blue));
    return text;
}

} // namespace korvane
