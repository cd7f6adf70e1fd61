/*
 * Checks the thin rule that separates dock items and the colour scheme a theme forces on the
 * dock's content. The first tests construct the rule and the scheme directly and compare plain
 * values. The later ones add docks to the fixture, lay out their bar view, and read the separator,
 * scheme and widget colours from the result, so they also cover how the dock's style reaches what
 * is drawn.
 */
#include "DockPanelFixture.hpp"
#include "Views/DockPanelPresentation.hpp"
#include "Views/DockWidgetTile.hpp"
#include "Views/DorezOrozView.hpp"
#include "Views/SeparatorView.hpp"
#include "Views/ThemeColorScheme.hpp"

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::testing;

namespace {

TEST(SeparatorViewTest, RuleRunsAcrossTheDockOneAndAHalfThickAndNeverShorterThan28) {
    struct Case {
        Orientation orientation;
        double length;
        Size size;
    };
    const Case cases[] = {
        {Orientation::horizontal, 12, {1.5, 28}},
        {Orientation::horizontal, 64, {1.5, 64}},
        {Orientation::vertical, 12, {28, 1.5}},
        {Orientation::vertical, 64, {64, 1.5}},
    };
    // The length runs across the dock, so it is the height in a horizontal dock and the width in a
    // vertical one. 12 is raised to 28, while 64 is used as it is. The radius of 0.75 is half the
    // thickness, which rounds the ends fully.
    for (const auto& c : cases) {
        const SeparatorView rule(c.orientation, c.length, Color{1, 0, 0, 1});
        EXPECT_EQ(rule.frameSize(), c.size) << c.length;
        EXPECT_EQ(rule.shape().cornerRadius, 0.75);
    }
    const SeparatorView rule(Orientation::horizontal, 40, {});
    // The rule is centred in its slot: x is 10 + (10 - 1.5) / 2 = 14.25, and y is (60 - 40) / 2 =
    // 10.
    EXPECT_EQ(rule.frame({10, 0, 10, 60}), (Rect{14.25, 10, 1.5, 40}));
}

TEST(ThemeColorSchemeTest, DarkContentForcesTheLightSchemeAndOtherwiseNothingChanges) {
    const Color inherited{1, 1, 1, 0.85};
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        // The incoming scheme is ignored here, so a dark system cannot put light text on a theme
        // made for dark content.
        EXPECT_EQ(ThemeColorScheme(true).apply(scheme), ColorScheme::light);
        EXPECT_EQ(ThemeColorScheme(false).apply(scheme), scheme);
    }
    EXPECT_EQ(ThemeColorScheme(true).labelColor(inherited), ThemeColorScheme::lightLabelColor);
    EXPECT_EQ(ThemeColorScheme(false).labelColor(inherited), inherited);
}

class DockBarDrawingTest : public DockPanelFixture {
protected:
    DockBarLayout layoutOf(const DockConfiguration& config) {
        return barView(config)->layout({600, 600}, mac.scheduler().now());
    }
};

TEST_F(DockBarDrawingTest, TheBarDrawsSeparatorsAndItsSchemeFromTheDocksStyleAndTheme) {
    DockStyle porcelain;
    porcelain.colorThemeID = "porcelain";
    const DockItem separator(DockItem::Kind::separator(), std::nullopt, std::nullopt);
    for (const DockEdge edge : {DockEdge::bottom, DockEdge::left}) {
        const auto dock =
            addDock({.dockEdge = edge, .style = porcelain, .items = {appItem("Mail"), separator}});
        const DockBarLayout layout = layoutOf(dock);
        // The separator was added last, so its row is the last one.
        const auto& row = layout.rows.back();
        ASSERT_TRUE(row.separator);
        const bool horizontal = edge == DockEdge::bottom;
        // The bar gives the rule a length of 50, above the minimum of 28, and the dock's edge
        // decides which side that is.
        EXPECT_EQ(row.separator->frame.size, horizontal ? Size(1.5, 50) : Size(50, 1.5));
        EXPECT_EQ(row.separator->view.color(), porcelain.palette().separator);
        EXPECT_TRUE(layout.colorScheme.prefersDarkContent());
    }
    EXPECT_FALSE(layoutOf(addDock()).colorScheme.prefersDarkContent());
}

} // namespace

namespace {

TEST_F(DockBarDrawingTest, ALightThemeDrawsTheWholeContentInTheLightSchemeUnderADarkSystem) {
    // A light label on a dark window background plays the part of a dark system. Both values
    // differ from the scheme's fixed light colours, so a colour taken from the wrong source shows
    // up.
    mac.systemAppearance().label = {1, 1, 1, 0.85};
    mac.systemAppearance().windowBackground = {0.2, 0.2, 0.2, 1};
    DockStyle porcelain;
    porcelain.colorThemeID = "porcelain";
    const DockItem liveDock(DockItem::Kind::widget(DockWidget::liveDock()), std::nullopt, std::nullopt);
    struct Case {
        DockStyle style;
        Color primary;
        Color background;
    };
    // The first style must ignore the system's colours and the second, the default, must follow
    // them.
    const Case cases[] = {
        {porcelain, ThemeColorScheme::lightLabelColor, ThemeColorScheme::lightWindowBackgroundColor},
        {DockStyle(), mac.systemAppearance().label, mac.systemAppearance().windowBackground},
    };
    for (const auto& c : cases) {
        const auto dock = addDock({.style = c.style, .items = {liveDock}});
        auto view = barView(dock);
        const auto layout = view->layout({600, 600}, mac.scheduler().now());
        EXPECT_EQ(DockWidgetTile::primaryColor(c.style), c.primary);
        DockWidgetView host = view->widgetView(layout.rows[0]);
        // Set by hand, since no pointer moves in this test, so that the highlight can be read as
        // it is under the pointer.
        host.isHovered = true;
        EXPECT_EQ(host.hoverHighlight().color, c.primary);
        auto content = host.widgetContent(view->widgetEnvironment());
        // The primary colour has to arrive inside the widget's own content too, not only in the
        // tile around it. std::get throws if the content is another kind of widget, which fails
        // the test.
        EXPECT_EQ(std::get<std::unique_ptr<LiveDockWidgetView>>(content)->dotColor(), c.primary);
        EXPECT_EQ(layout.colorScheme.windowBackgroundColor(mac.systemAppearance().windowBackgroundColor()),
                  c.background);
    }
}

} // namespace
