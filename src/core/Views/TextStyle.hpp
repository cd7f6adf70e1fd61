#pragma once

namespace korvane {

// The platform's named text styles. Views name the style of each text; a host sizes the style
// from its own body font, so the styles keep their proportions on any desktop.
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2,
};

struct TextStyleMetrics {
    // The style's size against the body text's.
    double scale;
    bool bold;
};

TextStyleMetrics textStyleMetrics(TextStyle style);

} // namespace korvane
