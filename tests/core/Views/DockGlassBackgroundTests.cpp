/*
 * Checks what the dock's background is made of for a given style, by building it and comparing the
 * values in body() without drawing anything. Fill, highlight, tint, border and corner shape are
 * tested apart, each from a default style with only the relevant settings changed. The expected
 * opacities are written as products where the style's alpha is scaled by a factor.
 */
#include "SimulatedMac.hpp"
#include "Views/DockGlassBackground.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

using Fill = DockGlassBackground::Fill;
using ShapeFill = DockGlassBackground::ShapeFill;
using Surface = DockGlassBackground::LegacyVisualEffectSurface;

// Starts from the default style, so theme, tint and shape keep their defaults and only the three
// background settings vary.
DockStyle style(DockStyle::BackgroundStyle background, DockStyle::BackgroundMaterial material, double alpha) {
    DockStyle s = DockStyle::defaultStyle();
    s.backgroundStyle = background;
    s.backgroundMaterial = material;
    s.backgroundAlpha = alpha;
    return s;
}

class DockGlassBackgroundTest : public ::testing::Test {
protected:
    // Keeps the simulated system in place for the whole of each test, though the tests never use
    // it by name.
    SimulatedMac mac;
};

TEST_F(DockGlassBackgroundTest, TheFillFollowsTheBackgroundStyle) {
    using BS = DockStyle::BackgroundStyle;
    using BM = DockStyle::BackgroundMaterial;
    const Color themeBackground = DockStyle::defaultStyle().palette().background;
    struct Case {
        const char* name;
        DockStyle style;
        Fill fill;
    };
    // Solid takes the alpha as it is and ignores the material. With a material, the other two
    // styles pass the alpha on to the material's surface. Without one they fill with the theme
    // colour at 0.18 of the alpha, so 0.5 gives 0.09.
    const std::vector<Case> cases = {
        // The defaults: glass over the popover material, which this system draws as the material.
        {"default", DockStyle::defaultStyle(), Surface{VisualEffectMaterial::popover, 0.78}},
        {"solid", style(BS::solid, BM::hudWindow, 0.6), ShapeFill{themeBackground, 0.6}},
        {"solid and clear", style(BS::solid, BM::menu, 0), ShapeFill{themeBackground, 0}},
        {"transparent without material", style(BS::transparent, BM::none, 1),
         ShapeFill{themeBackground, 0.18}},
        {"transparent thin", style(BS::transparent, BM::ultraThin, 0.5),
         Surface{VisualEffectMaterial::underWindowBackground, 0.5}},
        {"glass without material", style(BS::liquidGlass, BM::none, 0.5),
         ShapeFill{themeBackground, 0.5 * 0.18}},
        {"glass over the sidebar", style(BS::liquidGlass, BM::sidebar, 0.55),
         Surface{VisualEffectMaterial::sidebar, 0.55}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DockGlassBackground(c.style).body().fill, c.fill) << c.name;
    }
}

TEST_F(DockGlassBackgroundTest, TheHighlightIsAlwaysThereAndBrightestAtTheTop) {
    // With alpha 0 and no material the fill is invisible, so a highlight that followed the
    // background alpha would vanish here.
    const auto highlight =
        DockGlassBackground(style(DockStyle::BackgroundStyle::solid, DockStyle::BackgroundMaterial::none, 0))
            .body()
            .specularHighlight;
    EXPECT_EQ(highlight.lineWidth, 0.5);
    const Color white{1, 1, 1, 1};
    // Each stop is a colour, its opacity and its position: white fades from 0.38 at the top
    // through 0.10 halfway to 0.04 at the bottom.
    EXPECT_EQ(highlight.stops, (std::vector<DockGlassBackground::GradientStop>{
                                   {white, 0.38, 0}, {white, 0.10, 0.5}, {white, 0.04, 1}}));
}

TEST_F(DockGlassBackgroundTest, TheTintWashNeedsATintAndScalesWithTheBackgroundStyle) {
    DockStyle plain = DockStyle::defaultStyle();
    ASSERT_FALSE(plain.palette().tint.has_value()) << "the classic theme has no tint";
    EXPECT_EQ(DockGlassBackground(plain).body().tint, std::nullopt);

    const Color red{1, 0, 0, 1};
    struct Case {
        DockStyle::BackgroundStyle background;
        double opacity;
    };
    // The wash is the alpha times a factor for each style. At alpha 0.5 that makes 0.05 for solid,
    // 0.11 for transparent and 0.08 for glass.
    for (const auto& [background, opacity] : {Case{DockStyle::BackgroundStyle::solid, 0.5 * 0.1},
                                              Case{DockStyle::BackgroundStyle::transparent, 0.5 * 0.22},
                                              Case{DockStyle::BackgroundStyle::liquidGlass, 0.5 * 0.16}}) {
        DockStyle tinted = style(background, DockStyle::BackgroundMaterial::popover, 0.5);
        // Set on the style itself, because the default theme supplies no tint.
        tinted.tintColorHex = "FF0000";
        EXPECT_EQ(DockGlassBackground(tinted).body().tint, (ShapeFill{red, opacity}))
            << background.rawValue();
    }
}

TEST_F(DockGlassBackgroundTest, TheBorderShowsOnlyForThemesWithABorderColour) {
    EXPECT_EQ(DockGlassBackground(DockStyle::defaultStyle()).body().border, std::nullopt);
    // Guards against an empty success: if no built-in theme had a border, the loop would never
    // compare one.
    bool sawBorder = false;
    for (const auto& theme : DockColorTheme::builtIn()) {
        DockStyle s = DockStyle::defaultStyle();
        s.colorThemeID = theme.id;
        const auto palette = s.palette();
        const auto border = DockGlassBackground(s).body().border;
        // An ASSERT, because the comparison below reads the palette's border and needs it to be
        // there whenever the body has one.
        ASSERT_EQ(border.has_value(), palette.border.has_value()) << theme.id;
        if (border) {
            sawBorder = true;
            EXPECT_EQ(*border, (DockGlassBackground::ColorStroke{*palette.border, 0.85, 0.75})) << theme.id;
        }
    }
    EXPECT_TRUE(sawBorder) << "some built-in theme has a border";
}

TEST_F(DockGlassBackgroundTest, EveryLayerHasTheChromeShape) {
    DockStyle square = DockStyle::defaultStyle();
    square.shape = DockChromeShape::square;
    EXPECT_EQ(DockGlassBackground(square).body().chrome.cornerRadius, 0);
    DockStyle capsule = DockStyle::defaultStyle();
    capsule.shape = DockChromeShape::capsule;
    EXPECT_EQ(DockGlassBackground(capsule).body().chrome.cornerRadius, 33);
    // The capsule's radius is not fixed: without the running indicator it drops from 33 to 30,
    // whereas the square shape has radius 0.
    capsule.showRunningIndicator = false;
    EXPECT_EQ(DockGlassBackground(capsule).body().chrome.cornerRadius, 30);
}

} // namespace
