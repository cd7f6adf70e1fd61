#pragma once

#include "Foundation/Color.hpp"
#include "Views/ThemeColorScheme.hpp"

namespace korvane {

// The system's named colours and its quieter label colours as each colour scheme resolves them,
// kept readable on the background they are drawn over. Every window takes them from here, so that
// a colour never stays the light scheme's in dark or the other way round.
class SystemColor {
public:
    enum class Name { blue, purple, orange, green, red };

    SystemColor() = delete;

    // The least contrast ratio at which primary text, and a symbol, read on their background.
    static constexpr double minimumTextContrast = 4.5;
    static constexpr double minimumSymbolContrast = 3;

    // The named colour as the scheme shows it: brighter in dark, so it still stands out from a
    // dark window.
    static Color color(Name name, ColorScheme scheme);
    // The named colour as text (or a symbol) drawn over the opaque `background`: the scheme's
    // colour, moved toward black or white, whichever stands out more from `background`, just far
    // enough to reach `minimumContrast`.
    static Color readable(Name name, ColorScheme scheme, const Color& background, double minimumContrast);

    // The contrast the secondary label of the reference appearance keeps on its window
    // background: what the quietest text must keep at least.
    static double minimumSecondaryContrast(ColorScheme scheme);
    // What secondary text keeps, as drawn: as much as primary text, or as the reference secondary
    // label where that keeps more.
    static double minimumSecondaryTextContrast(ColorScheme scheme);
    // What a secondary symbol drawn at `opacity` on purpose must keep: as much as the reference
    // secondary label keeps at that opacity.
    static double minimumSecondaryContrast(ColorScheme scheme, double opacity);
    // The primary label colour `label`, faded for secondary text, yet at the secondary text
    // contrast over the opaque `background`, even where small text's strokes cover no pixel whole.
    static Color secondaryLabel(const Color& label, const Color& background, ColorScheme scheme);
    // Fainter than the secondary label where that one has contrast to spare; never unreadable.
    static Color tertiaryLabel(const Color& label, const Color& background, ColorScheme scheme);
    // The primary label colour `label` at `opacity`, a symbol quieted on purpose, yet at
    // `minimumSymbolContrast` over the opaque `background`.
    static Color faintSymbol(const Color& label, const Color& background, double opacity);
};

} // namespace korvane
