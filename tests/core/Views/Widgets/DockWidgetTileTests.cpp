/*
 * Checks the measures and colours that widget tiles derive from the dock's style: the inset around
 * the content, the corner radius, the label colour and the highlighted background. Each test
 * changes one or two fields of a style and reads the result. The background takes its shape from
 * the tile, so a change to the corner rule reaches both.
 */
#include "SimulatedMac.hpp"
#include "Views/DockWidgetTile.hpp"
#include "Views/Widgets/DockWidgetTileBackground.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// Only the icon size differs from the default style, so it alone accounts for the inset.
DockStyle styleWithIcon(double iconSize) {
    DockStyle style = DockStyle::defaultStyle();
    style.iconSize = iconSize;
    return style;
}

class DockWidgetTileTest : public ::testing::Test {
protected:
    SimulatedMac mac;
};

TEST_F(DockWidgetTileTest, TheInsetGrowsWithTheIconButNeverBelowTwoPoints) {
    // The insets are whole points. At 16 the minimum of 2 applies, and 43.6 shows that a
    // fractional icon size gives a whole inset too.
    const std::pair<double, double> cases[] = {{44, 4}, {32, 3}, {16, 2}, {96, 9}, {43.6, 4}};
    for (const auto& [iconSize, inset] : cases) {
        EXPECT_EQ(DockWidgetTile::contentInset(styleWithIcon(iconSize)), inset) << iconSize;
    }
}

TEST_F(DockWidgetTileTest, TilesAreNeverRounderThanTheDocksChrome) {
    DockStyle style = styleWithIcon(44);
    // With the default shape the radius is 0.28 of the icon size of 44. The square and custom
    // shapes then lower it to the chrome's own 0 and 5, both below 12.32.
    EXPECT_DOUBLE_EQ(DockWidgetTile::cornerRadius(style), 12.32);
    style.shape = DockChromeShape::square;
    EXPECT_EQ(DockWidgetTile::cornerRadius(style), 0);
    EXPECT_EQ(DockWidgetTile::shape(style).cornerRadius, 0);
    style.shape = DockChromeShape::custom;
    style.cornerRadius = 5;
    EXPECT_EQ(DockWidgetTile::shape(style).cornerRadius, 5);
}

TEST_F(DockWidgetTileTest, TextTakesTheThemesLabelColourElseTheSystemsPrimaryLabel) {
    DockStyle style = DockStyle::defaultStyle();
    style.colorThemeID = "graphite"; // defines no label colour
    // The simulated system label has an opacity of its own, so the comparison shows that the
    // colour is passed on whole.
    mac.systemAppearance().label = Color{0.1, 0.2, 0.3, 0.85};
    EXPECT_EQ(DockWidgetTile::labelColor(style), (Color{0.1, 0.2, 0.3, 0.85}));
    style.colorThemeID = "porcelain";
    EXPECT_EQ(DockWidgetTile::labelColor(style).hexString(), "#1C1C1E");
}

TEST_F(DockWidgetTileTest, AHighlightedBackgroundIsBrighterWithAThreeTimesWiderBorder) {
    DockStyle style = DockStyle::defaultStyle();
    const Color accent = style.palette().accent;
    const auto normal = DockWidgetTileBackground{style}.body();
    // The second value switches the highlight on. The accent and the shape stay the same; only the
    // opacities and the border width change.
    const auto lit = DockWidgetTileBackground{style, true}.body();
    EXPECT_EQ(normal.fill, (DockWidgetTileBackground::Fill{accent, 0.1}));
    EXPECT_EQ(normal.border, (DockWidgetTileBackground::Border{accent, 0.18, 0.5}));
    EXPECT_EQ(lit.fill, (DockWidgetTileBackground::Fill{accent, 0.22}));
    EXPECT_EQ(lit.border, (DockWidgetTileBackground::Border{accent, 0.8, 1.5}));
    EXPECT_EQ(lit.shape, DockWidgetTile::shape(style));

    // Half way through the ease, every value is half way between.
    const auto half = DockWidgetTileBackground{style}.body(0.5);
    // Each value is the mean of the two ends: (0.1 + 0.22) / 2 = 0.16 for the fill, (0.18 + 0.8) /
    // 2 = 0.49 for the border and (0.5 + 1.5) / 2 = 1 for its width.
    EXPECT_DOUBLE_EQ(half.fill.opacity, 0.16);
    EXPECT_DOUBLE_EQ(half.border.opacity, 0.49);
    EXPECT_DOUBLE_EQ(half.border.lineWidth, 1);
}

} // namespace
