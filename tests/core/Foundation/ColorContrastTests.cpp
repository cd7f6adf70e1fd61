/*
 * Checks Color's two contrast measures and its compositing against fixed numbers. Colours are
 * parsed from hex and passed as foreground, then background, an order that matters to the
 * lightness contrast but not to the ratio of opaque colours.
 */
#include "Foundation/Color.hpp"

#include <gtest/gtest.h>

using namespace korvane;

TEST(ColorContrast, LightnessContrastMatchesTheMeasuresPublishedValuesInBothPolarities) {
    struct Case {
        const char* foreground;
        const char* background;
        double expected;
    };
    const Case cases[] = {
        {"#888888", "#FFFFFF", 63.056},
        {"#FFFFFF", "#888888", 68.541},
        {"#000000", "#AAAAAA", 58.146},
        {"#AAAAAA", "#000000", 56.241},
        {"#000000", "#FFFFFF", 106.041},
        {"#FFFFFF", "#000000", 107.885},
        // Too close to tell apart.
        {"#777777", "#787878", 0},
        {"#202020", "#242424", 0},
    };
    for (const auto& c : cases) {
        // The result is positive in both polarities, yet swapping the colours changes it: #888888
        // on #FFFFFF gives 63.056, the reverse 68.541. Nearly equal colours give 0 instead of a
        // tiny value.
        EXPECT_NEAR(Color::lightnessContrast(*Color::fromHex(c.foreground), *Color::fromHex(c.background)),
                    c.expected, 0.001)
            << c.foreground << " on " << c.background;
    }
}

TEST(ColorContrast, ContrastRatioMatchesTheGuidelinesPublishedValues) {
    struct Case {
        const char* foreground;
        const char* background;
        double expected;
    };
    const Case cases[] = {
        {"#000000", "#FFFFFF", 21},   {"#FFFFFF", "#000000", 21},   {"#777777", "#FFFFFF", 4.48},
        {"#767676", "#FFFFFF", 4.54}, {"#1F8D3E", "#343434", 2.93}, {"#34C759", "#343434", 5.61},
        {"#808080", "#808080", 1},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Color::contrastRatio(*Color::fromHex(c.foreground), *Color::fromHex(c.background)),
                    c.expected, 0.01)
            << c.foreground << " on " << c.background;
    }
    // A translucent foreground counts as it shows over the background.
    EXPECT_NEAR(Color::contrastRatio(Color{0, 0, 0, 0.5}, Color{1, 1, 1, 1}), 3.98, 0.01);
}

TEST(ColorContrast, CompositingMixesByTheForegroundsOpacity) {
    // Each channel is mixed as stored, without linearising: red is 0.25 × 1 + 0.75 × 0 = 0.25 and
    // blue 0.25 × 0 + 0.75 × 1 = 0.75. An opaque background makes the result opaque.
    const Color half = Color{1, 0.5, 0, 0.25}.composited(Color{0, 0.5, 1, 1});
    EXPECT_DOUBLE_EQ(half.red, 0.25);
    EXPECT_DOUBLE_EQ(half.green, 0.5);
    EXPECT_DOUBLE_EQ(half.blue, 0.75);
    EXPECT_DOUBLE_EQ(half.alpha, 1);
}
