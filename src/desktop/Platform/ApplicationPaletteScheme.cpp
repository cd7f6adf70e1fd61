#include "Platform/ApplicationPaletteScheme.hpp"

#include <QApplication>
#include <QStyle>

namespace korvane {
namespace {

// The desktop's accent and link colours stay the theme's in either scheme.
void keepAccent(QPalette& palette, const QPalette& theme) {
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
            palette.setColor(group, role, theme.color(group, role));
        }
    }
}

// Dark greys as GTK's own dark theme draws windows, fields and text, so korvane sits beside the
// desktop's other windows.
QPalette darkPalette(const QPalette& theme) {
    const QColor window(0x35, 0x35, 0x35);
    const QColor text(0xee, 0xee, 0xec);
    const QColor disabledText(0x91, 0x91, 0x90);
    QPalette palette(window, window); // works out the bevel shades from the window grey
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
                            QPalette::BrightText}) {
        palette.setColor(role, text);
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    palette.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
    palette.setColor(QPalette::AlternateBase, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::ToolTipBase, QColor(0x26, 0x26, 0x26));
    QColor placeholder = text;
    placeholder.setAlphaF(0.5F);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    palette.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    palette.setColor(QPalette::LinkVisited, QColor(0xc5, 0x8a, 0xf9));
    keepAccent(palette, theme);
    return palette;
}

QPalette lightPalette(const QPalette& theme) {
    QPalette palette = QApplication::style()->standardPalette();
    keepAccent(palette, theme);
    return palette;
}

} // namespace

ApplicationPaletteScheme::ApplicationPaletteScheme(ColorSchemePreference& preference)
    : preference_(preference)
    , subscription_(
          preference.preferredScheme().sink([this](const std::optional<ColorScheme>&) { apply(); })) {}

QPalette ApplicationPaletteScheme::palette(ColorScheme scheme, const QPalette& theme) {
    return scheme == ColorScheme::dark ? darkPalette(theme) : lightPalette(theme);
}

ColorScheme ApplicationPaletteScheme::shownBy(const QPalette& palette) {
    return palette.color(QPalette::WindowText).lightness() > palette.color(QPalette::Window).lightness()
               ? ColorScheme::dark
               : ColorScheme::light;
}

void ApplicationPaletteScheme::apply() {
    if (imposing_) {
        // Back to the theme's own palette: it may have turned meanwhile, and it is what the
        // preference is measured against.
        QApplication::setPalette(QPalette());
        imposing_ = false;
    }
    const QPalette theme = QGuiApplication::palette();
    if (const auto scheme = preference_.schemeToImpose(shownBy(theme))) {
        QApplication::setPalette(palette(*scheme, theme));
        imposing_ = true;
    }
}

} // namespace korvane
