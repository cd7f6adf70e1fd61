/*
 * Checks the sizes, corner radii, label flags and glow colour that a dock style works out from its
 * settings. The layout table changes a default style through styleWith, gathers the results with
 * metricsOf and compares them as one Metrics value, so a setting that disturbs an unrelated metric
 * fails its row too. The other two tests read single values from a style directly.
 */
#include "Models/DockStyle.hpp"
#include "SimulatedMac.hpp"

#include <cmath>
#include <gtest/gtest.h>

using namespace korvane;

namespace {

// The table rows and metricsOf both fill this by position, and nine members in a row are doubles,
// so a changed member order has to be carried into both: two swapped doubles still compile.
struct Metrics {
    double iconSize, iconSpacing, indicator, cellHeight, labelHeight, labelSpacing, thickness, corner,
        overflow;
    bool labelRow, tooltip;
    bool operator==(const Metrics&) const = default;
};

// GoogleTest finds this through the namespace of Metrics and uses it to print a failed row;
// without it the failure would show only raw bytes.
std::ostream& operator<<(std::ostream& out, const Metrics& m) {
    return out << "icon " << m.iconSize << " spacing " << m.iconSpacing << " indicator " << m.indicator
               << " cell " << m.cellHeight << " label " << m.labelHeight << "/" << m.labelSpacing
               << " thickness " << m.thickness << " corner " << m.corner << " overflow " << m.overflow
               << " labelRow " << m.labelRow << " tooltip " << m.tooltip;
}

Metrics metricsOf(const DockStyle& s) {
    return {s.resolvedIconSize(), s.resolvedIconSpacing(), s.runningIndicatorHeight(),
            s.iconCellHeight(),   s.labelRowHeight(),      s.labelRowSpacing(),
            s.chromeThickness(),  s.chromeCornerRadius(),  s.magnificationOverflow(),
            s.showsLabelRow(),    s.usesHoverTooltip()};
}

// Each call starts from a fresh default, so a row differs only in what its change sets. The
// parameter is a plain function pointer, to which only lambdas without captures convert.
DockStyle styleWith(void (*change)(DockStyle&)) {
    DockStyle style = DockStyle::defaultStyle();
    change(style);
    return style;
}

} // namespace

TEST(DockStyleLayout, MetricsFollowFromTheStyle) {
    struct Case {
        const char* name;
        DockStyle style;
        Metrics expected;
    };
    // In the default row the thickness is 44 + 6 + 8 + 8 = 66: icon, indicator and the two chrome
    // paddings. Its radius is 66 × 0.27 = 17.82, rounded to 18. Without the indicator, cell and
    // thickness both lose 6, and 60 × 0.27 = 16.2 gives 16. Halves round up: 44.5 to 45, 5.5 to 6.
    // A capsule, like a custom radius of 100, ends at half the thickness, 33.
    const std::vector<Case> cases = {
        {"default", DockStyle::defaultStyle(), {44, 6, 6, 57, 0, 0, 66, 18, 8, false, true}},
        {"no running indicator",
         styleWith([](DockStyle& s) { s.showRunningIndicator = false; }),
         {44, 6, 0, 51, 0, 0, 60, 16, 8, false, true}},
        {"labels always",
         styleWith([](DockStyle& s) { s.showLabels = DockStyle::LabelMode::always; }),
         {44, 6, 6, 57, 14, 6, 66, 18, 8, true, false}},
        {"labels never",
         styleWith([](DockStyle& s) { s.showLabels = DockStyle::LabelMode::never; }),
         {44, 6, 6, 57, 0, 0, 66, 18, 8, false, false}},
        {"half-point sizes",
         styleWith([](DockStyle& s) { s.iconSize = 44.5, s.iconSpacing = 5.5; }),
         {45, 6, 6, 58, 0, 0, 67, 18, 8, false, true}},
        {"custom radius past half",
         styleWith([](DockStyle& s) { s.shape = DockChromeShape::custom, s.cornerRadius = 100; }),
         {44, 6, 6, 57, 0, 0, 66, 33, 8, false, true}},
        {"capsule",
         styleWith([](DockStyle& s) { s.shape = DockChromeShape::capsule; }),
         {44, 6, 6, 57, 0, 0, 66, 33, 8, false, true}},
        {"no magnification",
         styleWith([](DockStyle& s) { s.magnification = 1; }),
         {44, 6, 6, 57, 0, 0, 66, 18, 0, false, true}},
        {"shrinking magnification",
         styleWith([](DockStyle& s) { s.magnification = 0.5; }),
         {44, 6, 6, 57, 0, 0, 66, 18, 0, false, true}},
        {"NaN magnification",
         styleWith([](DockStyle& s) { s.magnification = std::nan(""); }),
         {44, 6, 6, 57, 0, 0, 66, 18, 0, false, true}},
        {"double size",
         styleWith([](DockStyle& s) { s.magnification = 2, s.iconSize = 64; }),
         {64, 6, 6, 77, 0, 0, 86, 23, 54, false, true}}, // 86 × 0.27 = 23.22; 64 × 0.85 = 54.4
        {"scale takes no part",
         styleWith([](DockStyle& s) { s.scale = 3; }),
         {44, 6, 6, 57, 0, 0, 66, 18, 8, false, true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(metricsOf(c.style), c.expected) << c.name;
    }
}

TEST(DockStyleLayout, FixedPaddingsShapeAndAppleMatchingRadius) {
    const DockStyle style =
        styleWith([](DockStyle& s) { s.shape = DockChromeShape::custom, s.cornerRadius = 12.5; });
    EXPECT_EQ(style.chromeTopPadding(), 8);
    EXPECT_EQ(style.chromeBottomPadding(), 8);
    EXPECT_EQ(style.chromeHorizontalPadding(), 14);
    // A custom radius below half the thickness keeps its fraction, while the radius derived from
    // the thickness is rounded.
    EXPECT_EQ(style.resolvedCornerRadius(), 12.5);
    EXPECT_EQ(style.chromeShape(), RoundedRectangle{12.5});
    // The custom radius has no say here: the value still follows from the default thickness of 66.
    EXPECT_EQ(style.appleMatchingCornerRadius(), 18);
    EXPECT_EQ(DockStyle::defaultStyle().appleMatchingCornerRadius(),
              DockStyle::defaultStyle().chromeCornerRadius());
}

TEST(DockStyleLayout, GlowColorIsThePaletteGlow) {
    SimulatedMac mac;
    struct Case {
        const char* themeID;
        std::optional<std::string> tint;
        std::optional<Color> glow;
    };
    // A theme without a glow and an unknown theme ID both give no colour.
    const std::vector<Case> cases = {
        {"classic-macos", std::nullopt, std::nullopt},
        {"vaporwave", std::nullopt, Color::fromHex("#B14CFF")},
        {"neon-pink", "#00FF00", Color::fromHex("#FF2D95")}, // the tint override leaves the glow alone
        {"no-such-theme", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        DockStyle style = DockStyle::defaultStyle();
        style.colorThemeID = c.themeID;
        style.tintColorHex = c.tint;
        EXPECT_EQ(style.glowColor(), c.glow) << c.themeID;
    }
}
