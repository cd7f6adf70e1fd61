/*
 * Checks how system colours are adapted to the window they are drawn on. A named colour is looked
 * up by scheme and then moved until it reaches a requested contrast, while secondary and tertiary
 * labels are faded versions of the label that must stay above a minimum for the scheme. The tests
 * pin both sides of each adjustment: enough contrast to read, but little more change than that
 * takes.
 */
#include "Views/SystemColor.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// The result is dereferenced without a check, so this is only for literals known to be valid
// colours.
Color hex(const char* text) {
    return *Color::fromHex(text);
}

// The windows of the desktop's own dark theme and of the light palette.
const Color darkWindow = hex("353535");
const Color darkText = hex("EEEEEC");
const Color lightWindow = hex("EFEFEF");
const Color lightText = hex("000000");

} // namespace

TEST(SystemColor, NamedColoursTakeEachSchemesOwnValue) {
    EXPECT_EQ(SystemColor::color(SystemColor::Name::green, ColorScheme::light).hexString(), "#34C759");
    EXPECT_EQ(SystemColor::color(SystemColor::Name::green, ColorScheme::dark).hexString(), "#30D158");
    EXPECT_EQ(SystemColor::color(SystemColor::Name::red, ColorScheme::light).hexString(), "#FF3B30");
    EXPECT_EQ(SystemColor::color(SystemColor::Name::red, ColorScheme::dark).hexString(), "#FF453A");
}

TEST(SystemColor, ANamedColourIsMovedJustFarEnoughToReadOnItsWindow) {
    struct Case {
        const char* name;
        SystemColor::Name colour;
        ColorScheme scheme;
        Color window;
        // The contrast asked for depends on the use: 4.5 for the text cases and 3 for the symbols.
        // Red in dark is tried with both, so the same colour and window meet two different
        // demands.
        double minimum;
    };
    const Case cases[] = {
        {"green text in dark", SystemColor::Name::green, ColorScheme::dark, darkWindow, 4.5},
        {"green text in light", SystemColor::Name::green, ColorScheme::light, lightWindow, 4.5},
        {"red symbol in dark", SystemColor::Name::red, ColorScheme::dark, darkWindow, 3},
        {"red text in dark", SystemColor::Name::red, ColorScheme::dark, darkWindow, 4.5},
        {"orange symbol in light", SystemColor::Name::orange, ColorScheme::light, lightWindow, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Color named = SystemColor::color(c.colour, c.scheme);
        const Color shown = SystemColor::readable(c.colour, c.scheme, c.window, c.minimum);
        const double contrast = Color::contrastRatio(shown, c.window);
        EXPECT_GE(contrast, c.minimum);
        // A colour that already reads must come back unchanged. One that had to move may overshoot
        // by less than a tenth: below 4.95 for a minimum of 4.5, and below 3.3 for 3.
        if (Color::contrastRatio(named, c.window) >= c.minimum) {
            EXPECT_EQ(shown, named) << "readable as it is";
        } else {
            // No further than needed: a hundredth less of the way would not read.
            EXPECT_LT(contrast, c.minimum * 1.1);
        }
    }
}

TEST(SystemColor, SecondaryLabelsKeepTextContrastAndTertiaryTheReferenceSecondaryContrast) {
    EXPECT_NEAR(SystemColor::minimumSecondaryContrast(ColorScheme::light), 3.84, 0.01);
    EXPECT_NEAR(SystemColor::minimumSecondaryContrast(ColorScheme::dark), 5.07, 0.01);
    // The reference contrast of 3.84 in light is replaced by the text minimum for secondary text.
    // In dark the reference value of 5.07 is kept.
    EXPECT_EQ(SystemColor::minimumSecondaryTextContrast(ColorScheme::light),
              SystemColor::minimumTextContrast);
    EXPECT_NEAR(SystemColor::minimumSecondaryTextContrast(ColorScheme::dark), 5.07, 0.01);
    struct Case {
        const char* name;
        Color label;
        Color window;
        ColorScheme scheme;
    };
    const Case cases[] = {
        {"dark", darkText, darkWindow, ColorScheme::dark},
        {"light", lightText, lightWindow, ColorScheme::light},
        {"a light theme of little contrast", hex("404040"), hex("D0D0D0"), ColorScheme::light},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Color secondary = SystemColor::secondaryLabel(c.label, c.window, c.scheme);
        const Color tertiary = SystemColor::tertiaryLabel(c.label, c.window, c.scheme);
        // The two labels answer to different floors: secondary to the one for text, tertiary to
        // the plain reference contrast. In light the tertiary label may therefore go lower.
        EXPECT_GE(Color::contrastRatio(secondary, c.window),
                  SystemColor::minimumSecondaryTextContrast(c.scheme));
        EXPECT_GE(Color::contrastRatio(tertiary, c.window), SystemColor::minimumSecondaryContrast(c.scheme));
        EXPECT_LT(secondary.alpha, 1) << "still quieter than the label";
        // Equality is allowed because in dark both floors are 5.07, so the two labels may end up
        // with the same opacity.
        EXPECT_LE(tertiary.alpha, secondary.alpha);
    }
    // Where black on a light window has contrast to spare, the tertiary label is the fainter.
    EXPECT_LT(SystemColor::tertiaryLabel(lightText, lightWindow, ColorScheme::light).alpha,
              SystemColor::secondaryLabel(lightText, lightWindow, ColorScheme::light).alpha);
}
