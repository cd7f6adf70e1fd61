#include "Views/TextStyleFont.hpp"

#include "Views/PaletteFollower.hpp"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

// How much of the window's text colour a secondary label keeps: readable, and plainly quieter.
constexpr float secondaryLabelOpacity = 0.55f;
// A tertiary label (a note under the main text) is fainter still, yet stays readable.
constexpr float tertiaryLabelOpacity = 0.4f;

} // namespace

QFont textStyleFont(TextStyle style, const QFont& body) {
    const TextStyleMetrics metrics = textStyleMetrics(style);
    QFont font = body;
    if (body.pointSizeF() > 0) {
        font.setPointSizeF(body.pointSizeF() * metrics.scale);
    } else {
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(body.pixelSize() * metrics.scale))));
    }
    font.setBold(metrics.bold);
    return font;
}

void setTextStyle(QWidget& widget, TextStyle style) {
    widget.setFont(textStyleFont(style, QApplication::font(&widget)));
}

QColor accentColor(const QPalette& palette) {
    return palette.color(QPalette::Highlight);
}

QColor buttonTextColor(const QPalette& palette) {
    return palette.color(QPalette::ButtonText);
}

QColor secondaryLabelColor(const QPalette& palette) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(secondaryLabelOpacity);
    return color;
}

void setSecondaryStyle(QWidget& widget) {
    setFollowingTextColor(widget, secondaryLabelColor);
}

QColor tertiaryLabelColor(const QPalette& palette) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(tertiaryLabelOpacity);
    return color;
}

} // namespace korvane
