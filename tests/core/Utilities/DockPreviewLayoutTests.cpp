/*
 * Checks the size of the window preview panel and where its origin goes beside a dock icon. Card
 * count, strip axis and banner give the size; the icon's rectangle, the panel size and a dock side
 * give the origin, which is centred on the icon, 12 points away from it, and kept on the icon's
 * display along the dock. Icons of the system Dock arrive in Accessibility coordinates, with y
 * counted from the top, and are turned over first. Simulated screens supply the display geometry.
 */
#include "SimulatedMac.hpp"
#include "Utilities/DockPreviewLayout.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

using Axis = DockPreviewMetrics::StripAxis;
using Position = DockPreviewLayout::SystemDockPosition;

TEST(DockPreviewMetricsTest, PanelSizeForOneToTwelveCards) {
    // Horizontal widths grow by a card and a gap up to the 940 cap; vertical heights grow until
    // six cards and then stay.
    const double horizontalWidths[] = {244, 474, 704, 934, 940, 940};
    // Each further card adds 230 points across or 170 down. Five cards would need 1164 points
    // across, above the cap, while six stacked ones come to 184 + 5 × 170 = 1034.
    const double verticalHeights[] = {184, 354, 524, 694, 864, 1034};
    for (int cards = 1; cards <= 12; ++cards) {
        // From seven cards on, the last entry of each table is read again: 9 cards use index 5, as
        // 6 do.
        const int capped = std::min(cards, 6) - 1;
        for (const bool banner : {false, true}) {
            SCOPED_TRACE(::testing::Message() << cards << " cards, banner " << banner);
            // The banner adds height on both axes and leaves the width alone.
            const double extra = banner ? 34 : 0;
            EXPECT_EQ(DockPreviewMetrics::panelSize(cards, Axis::horizontal, banner),
                      (Size{horizontalWidths[capped], 184 + extra}));
            EXPECT_EQ(DockPreviewMetrics::panelSize(cards, Axis::vertical, banner),
                      (Size{244, verticalHeights[capped] + extra}));
        }
    }
}

TEST(DockPreviewMetricsTest, StripRunsAlongTheDock) {
    EXPECT_EQ(DockPreviewMetrics::stripAxis(DockEdge::bottom), Axis::horizontal);
    EXPECT_EQ(DockPreviewMetrics::stripAxis(DockEdge::top), Axis::horizontal);
    EXPECT_EQ(DockPreviewMetrics::stripAxis(DockEdge::left), Axis::vertical);
    EXPECT_EQ(DockPreviewMetrics::stripAxis(DockEdge::right), Axis::vertical);
}

class DockPreviewLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 1440 × 900 main display and a 1920 × 1080 one to its right.
        mac.screens().setScreens(
            {SimScreens::makeScreen(1, {0, 0, 1440, 900}), SimScreens::makeScreen(2, {1440, 0, 1920, 1080})});
    }
    SimulatedMac mac;
    // Initialized from mac, which therefore has to be declared first. Screens set afterwards still
    // count, because placement looks them up when it is asked.
    DockPreviewLayout layout{mac.screens()};
};

TEST_F(DockPreviewLayoutTest, ExtraDockPlacementOnEachEdgeAndItsFlipsAtScreenEdges) {
    const Size panel{704, 184};
    const Size tall{244, 524};
    struct Case {
        const char* name;
        Rect anchor;
        Size panel;
        DockEdge edge;
        Point expected;
    };
    // In the first case the icon's middle is 722, so x is 722 − 352 = 370, and y is 54 + 12 = 66.
    // Near the right corner 1420 − 352 = 1068 is pulled back to 1440 − 704 = 736. Only the axis
    // along the dock is limited: below a top icon at y 100, a 400-point panel ends up at 100 − 12
    // − 400 = −312.
    const Case cases[] = {
        {"bottom, centred above the icon", {700, 10, 44, 44}, panel, DockEdge::bottom, {370, 66}},
        {"bottom, near the left corner stays on screen", {5, 10, 44, 44}, panel, DockEdge::bottom, {0, 66}},
        {"bottom, near the right corner stays on screen",
         {1400, 10, 40, 44},
         panel,
         DockEdge::bottom,
         {736, 66}},
        {"bottom, on the second display clamps to it",
         {1450, 10, 44, 44},
         panel,
         DockEdge::bottom,
         {1440, 66}},
        {"bottom, wider than the screen starts at its left",
         {700, 10, 44, 44},
         {2000, 184},
         DockEdge::bottom,
         {0, 66}},
        {"top, below the icon", {700, 840, 44, 44}, panel, DockEdge::top, {370, 644}},
        {"top, across the dock the panel may leave the screen",
         {700, 100, 44, 44},
         {704, 400},
         DockEdge::top,
         {370, -312}},
        {"left, beside the icon", {10, 400, 44, 44}, tall, DockEdge::left, {66, 160}},
        {"left, near the bottom corner stays on screen", {10, 5, 44, 44}, tall, DockEdge::left, {66, 0}},
        {"left, taller than the screen starts at its bottom",
         {10, 400, 44, 44},
         {244, 1200},
         DockEdge::left,
         {66, 0}},
        {"right, beside the icon near the top", {1386, 850, 44, 44}, tall, DockEdge::right, {1130, 376}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout.originForDorezOroz(c.anchor, c.panel, c.edge), c.expected);
    }
}

TEST_F(DockPreviewLayoutTest, WithoutScreensPlacementFallsBackAboveTheAnchor) {
    mac.screens().setScreens({});
    // The left edge is ignored here: the result is the same as for a bottom dock.
    EXPECT_EQ(layout.originForDorezOroz({700, 10, 44, 44}, {704, 184}, DockEdge::left), (Point{370, 66}));
    EXPECT_EQ(layout.originForSystemDock({700, 850, 44, 44}, {704, 184}, Position::bottom), (Point{370, 0}));
    // At x 5 this icon would count as a left Dock if the 1440-point display were there.
    EXPECT_EQ(layout.detectSystemDockPosition({5, 400, 44, 44}), Position::bottom);
}

TEST_F(DockPreviewLayoutTest, SystemDockPlacementTurnsAccessibilityYOver) {
    // The icon's top edge in Accessibility space is y 846; turned over, 54 from the bottom.
    EXPECT_EQ(layout.originForSystemDock({700, 846, 44, 44}, {704, 184}, Position::bottom), (Point{370, 66}));
    // Centred on 1402 the panel would start at 1050, so it is pulled back to 736.
    EXPECT_EQ(layout.originForSystemDock({1380, 846, 44, 44}, {704, 184}, Position::bottom),
              (Point{736, 66}));
    // An icon on the taller second display turns over against that display's height.
    EXPECT_EQ(layout.originForSystemDock({1420, 846, 44, 44}, {704, 184}, Position::bottom),
              (Point{1440, 246}));
    // A left Dock: beside the icon, centred on it, kept inside the screen.
    EXPECT_EQ(layout.originForSystemDock({4, 428, 44, 44}, {244, 524}, Position::left), (Point{60, 188}));
    // The icon's middle turns over to 900 − 32 = 868; centring gives 606, which is lowered to 900
    // − 524 = 376 to keep the top on screen.
    EXPECT_EQ(layout.originForSystemDock({4, 10, 44, 44}, {244, 524}, Position::left), (Point{60, 376}));
    EXPECT_EQ(layout.originForSystemDock({1392, 428, 44, 44}, {244, 524}, Position::right),
              (Point{1136, 188}));
}

TEST_F(DockPreviewLayoutTest, SystemDockPositionFromTheIconsDistanceToTheSides) {
    struct Case {
        Rect icon;
        Position expected;
    };
    // A side is chosen when the gap between icon and screen side is below 80 points. On the right,
    // 1317 + 44 leaves 79 and counts, while 1316 leaves exactly 80 and stays at the bottom.
    const Case cases[] = {
        {{700, 846, 44, 44}, Position::bottom},  {{79, 846, 44, 44}, Position::left},
        {{80, 846, 44, 44}, Position::bottom},   {{1317, 846, 44, 44}, Position::right},
        {{1316, 846, 44, 44}, Position::bottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon.origin.x);
        EXPECT_EQ(layout.detectSystemDockPosition(c.icon), c.expected);
    }
}

TEST(DockPreviewLayoutScreens, AccessibilityPointsTurnOverAgainstTheFirstDisplayNotTheKeyWindows) {
    // A 1080-point first display and, to its left, a 720-point one holding the key window.
    SimulatedMac mac;
    mac.screens().setScreens(
        {SimScreens::makeScreen(1, {1280, 0, 1920, 1080}), SimScreens::makeScreen(2, {0, 0, 1280, 720})});
    // Index 1 is the second entry of the list, the 720-point display.
    mac.screens().setMainScreenIndex(1);
    const DockPreviewLayout layout{mac.screens()};
    // An icon at the bottom middle of the first display, in top-left coordinates.
    const Rect icon{2000, 1030, 44, 44};
    EXPECT_EQ(layout.detectSystemDockPosition(icon), Position::bottom);
    // Turned over against 1080 the icon's top is at 50, and 12 more give 62. Using the key
    // window's 720 would give −310 and put the panel below the screen.
    EXPECT_EQ(layout.originForSystemDock(icon, {704, 184}, Position::bottom), (Point{1670, 62}));
}

} // namespace
