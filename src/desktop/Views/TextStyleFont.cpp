#include "Views/TextStyleFont.hpp"

#include "Platform/ApplicationPaletteScheme.hpp"
#include "Views/DockBackgroundPainter.hpp"
#include "Views/PaletteFollower.hpp"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

// A style draws its panels (a group box, a frame) a shade off the window, toward the text: colours
// are kept readable on a twentieth of the text over the window, a shade further than the panels
// of the common styles go.
constexpr double panelShade = 0.05;

// The window's text, the background quieter and coloured text must read on, and the scheme.
struct WindowColors {
    Color label;
    Color background;
    ColorScheme scheme;
};

WindowColors windowColors(const QPalette& palette) {
    const Color label = DockBackgroundPainter::color(palette.color(QPalette::WindowText));
    const Color window = DockBackgroundPainter::color(palette.color(QPalette::Window));
    return {label, label.withAlphaComponent(panelShade).composited(window),
            ApplicationPaletteScheme::shownBy(palette)};
}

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
    const WindowColors window = windowColors(palette);
    return DockBackgroundPainter::qColor(
        SystemColor::secondaryLabel(window.label, window.background, window.scheme));
}

void setSecondaryStyle(QWidget& widget) {
    setFollowingTextColor(widget, secondaryLabelColor);
}

QColor tertiaryLabelColor(const QPalette& palette) {
    const WindowColors window = windowColors(palette);
    return DockBackgroundPainter::qColor(
        SystemColor::tertiaryLabel(window.label, window.background, window.scheme));
}

QColor systemTextColor(SystemColor::Name name, const QPalette& palette) {
    const WindowColors window = windowColors(palette);
    return DockBackgroundPainter::qColor(
        SystemColor::readable(name, window.scheme, window.background, SystemColor::minimumTextContrast));
}

QColor systemSymbolColor(SystemColor::Name name, const QPalette& palette) {
    const WindowColors window = windowColors(palette);
    return DockBackgroundPainter::qColor(
        SystemColor::readable(name, window.scheme, window.background, SystemColor::minimumSymbolContrast));
}

} // namespace korvane
