#include "Views/SystemColor.hpp"

#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

constexpr Color rgb(int red, int green, int blue) {
    return {red / 255.0, green / 255.0, blue / 255.0, 1};
}

// The reference appearance's secondary label and window background in each scheme: the contrast
// between them is the least that quieter text keeps here.
constexpr Color referenceLightSecondary{0, 0, 0, 0.5};
constexpr Color referenceDarkSecondary{1, 1, 1, 0.55};
constexpr Color referenceDarkWindow = rgb(0x32, 0x32, 0x32);

// How much of the primary label colour the quieter labels keep where the background leaves them
// contrast to spare: plainly quieter than primary text, and the tertiary quieter still.
constexpr double secondaryOpacity = 0.55;
constexpr double tertiaryOpacity = 0.4;

// Small text is drawn antialiased and its strokes cover no pixel whole: the strongest pixels of an
// 11 px caption show about 0.95 of its colour. Secondary text keeps its contrast at nine tenths of
// its colour, so that it reads as drawn, not only in its colour.
constexpr double smallTextInk = 0.9;

// `label` at `opacity`, raised in hundredths until it stands out from `background` by `minimum`
// where it shows `ink` of itself.
Color faded(const Color& label, const Color& background, double opacity, double minimum, double ink = 1) {
    const int most = static_cast<int>(std::lround(label.alpha * 100));
    int hundredths = std::min(static_cast<int>(std::lround(opacity * 100)), most);
    while (hundredths < most &&
           Color::contrastRatio(label.withAlphaComponent(hundredths / 100.0 * ink), background) < minimum) {
        ++hundredths;
    }
    return label.withAlphaComponent(hundredths / 100.0);
}

} // namespace

Color SystemColor::color(Name name, ColorScheme scheme) {
    const bool dark = scheme == ColorScheme::dark;
    switch (name) {
    case Name::blue:
        return dark ? rgb(0x0a, 0x84, 0xff) : rgb(0x00, 0x7a, 0xff);
    case Name::purple:
        return dark ? rgb(0xbf, 0x5a, 0xf2) : rgb(0xaf, 0x52, 0xde);
    case Name::orange:
        return dark ? rgb(0xff, 0x9f, 0x0a) : rgb(0xff, 0x95, 0x00);
    case Name::green:
        return dark ? rgb(0x30, 0xd1, 0x58) : rgb(0x34, 0xc7, 0x59);
    case Name::red:
        return dark ? rgb(0xff, 0x45, 0x3a) : rgb(0xff, 0x3b, 0x30);
    }
    return {};
}

Color SystemColor::readable(Name name, ColorScheme scheme, const Color& background, double minimumContrast) {
    const Color named = color(name, scheme);
    const Color black{0, 0, 0, 1};
    const Color white{1, 1, 1, 1};
    const Color ink =
        Color::contrastRatio(black, background) > Color::contrastRatio(white, background) ? black : white;
    // In hundredths of the way to the ink: the named hue stays as far as it can.
    Color moved = named;
    for (int step = 1; step <= 100 && Color::contrastRatio(moved, background) < minimumContrast; ++step) {
        moved = ink.withAlphaComponent(step / 100.0).composited(named);
    }
    return moved;
}

double SystemColor::minimumSecondaryContrast(ColorScheme scheme) {
    return minimumSecondaryContrast(scheme, 1);
}

double SystemColor::minimumSecondaryContrast(ColorScheme scheme, double opacity) {
    const bool dark = scheme == ColorScheme::dark;
    const Color secondary = dark ? referenceDarkSecondary : referenceLightSecondary;
    const Color window = dark ? referenceDarkWindow : ThemeColorScheme::lightWindowBackgroundColor;
    return Color::contrastRatio(secondary.withAlphaComponent(secondary.alpha * opacity), window);
}

double SystemColor::minimumSecondaryTextContrast(ColorScheme scheme) {
    return std::max(minimumTextContrast, minimumSecondaryContrast(scheme));
}

Color SystemColor::secondaryLabel(const Color& label, const Color& background, ColorScheme scheme) {
    return faded(label, background, secondaryOpacity, minimumSecondaryTextContrast(scheme), smallTextInk);
}

Color SystemColor::tertiaryLabel(const Color& label, const Color& background, ColorScheme scheme) {
    return faded(label, background, tertiaryOpacity, minimumSecondaryContrast(scheme));
}

Color SystemColor::faintSymbol(const Color& label, const Color& background, double opacity) {
    return faded(label, background, opacity, minimumSymbolContrast);
}

} // namespace korvane
