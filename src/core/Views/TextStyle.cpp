/*
 * Turns a named text style into its size relative to the 13-point body text plus a bold flag,
 * which headline alone sets.
 */
#include "Views/TextStyle.hpp"

namespace korvane {
namespace {

// The platform's sizes in points; the body text is 13.
constexpr double bodySize = 13;

// The cases state plain points and the division happens here: 26 points gives a scale of 2.
constexpr TextStyleMetrics sized(double points, bool bold = false) {
    return {points / bodySize, bold};
}

} // namespace

TextStyleMetrics textStyleMetrics(TextStyle style) {
    switch (style) {
    case TextStyle::largeTitle:
        return sized(26);
    case TextStyle::title:
        return sized(22);
    case TextStyle::title2:
        return sized(17);
    case TextStyle::title3:
        return sized(15);
    case TextStyle::headline:
        return sized(13, true);
    case TextStyle::body:
        return sized(13);
    case TextStyle::callout:
        return sized(12);
    case TextStyle::subheadline:
        return sized(11);
    case TextStyle::footnote:
    case TextStyle::caption:
    case TextStyle::caption2:
        return sized(10);
    }
    // Reached only by a value outside the enumerators, which gets the body's scale of 1.
    return sized(bodySize);
}

} // namespace korvane
