/*
 * Checks the geometry of a dock: how large its panel is, where it rests, hides and reveals at an
 * edge, where it floats, and how much of it a window may cover. Sizes come from the configuration,
 * optionally with metrics that include mirrored and running applications; the size then feeds the
 * edge or floating frame, and that frame feeds the hidden frame, the reveal zone and the window
 * frame. Coordinates have y growing upwards, so the top edge is at maxY. Most expected values are
 * written as sums, so the part each term plays stays readable.
 */
#include "Models/DockConfiguration.hpp"
#include "SimulatedMac.hpp"
#include "Utilities/DockDisplayItems.hpp"
#include "Utilities/DockEdgeLayout.hpp"

#include <cmath>
#include <gtest/gtest.h>

using namespace korvane;

namespace {

DockItem app(int n) {
    return DockItem(
        DockItem::Kind::app(*Url::parse("file:///Applications/App" + std::to_string(n) + ".app/")),
        std::nullopt, std::nullopt);
}

// Bundles run from App0.app upwards, so no two items share an application.
std::vector<DockItem> apps(int count) {
    std::vector<DockItem> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(app(i));
    }
    return out;
}

// A 1440 × 900 display with a 25-point menu bar on top.
const Rect screenFrame(0, 0, 1440, 900);
// The menu bar shortens the height and leaves the origin at 0, which puts the vertical middle at
// 437.5, a value many results below build on.
const Rect visibleFrame(0, 0, 1440, 875);

class DockEdgeLayoutTest : public ::testing::Test {
protected:
    // The last argument is a plain function pointer, so lambdas passed here must not capture. It
    // runs on the finished configuration, for the fields that the first two arguments do not
    // reach.
    DockConfiguration dock(std::vector<DockItem> items, DockEdge edge = DockEdge::bottom,
                           void (*change)(DockConfiguration&) = nullptr) {
        DockConfiguration::Parameters p;
        p.items = std::move(items);
        p.dockEdge = edge;
        DockConfiguration config(std::move(p));
        if (change != nullptr) {
            change(config);
        }
        return config;
    }

    SimulatedMac mac;
};

TEST_F(DockEdgeLayoutTest, PanelSizeFollowsTheItemsAndTheStyle) {
    struct Case {
        const char* name;
        DockConfiguration config;
        Size expected;
    };
    // Along the dock a panel holds its cells, 6 points between neighbours and a fixed 28. The
    // widget case gives 44 + 66 + 6 + 28 = 144, with the thickness still 74 although labels are
    // asked for. Forty applications would need 1760 + 234 + 28 = 2022 points and are cut to 1400
    // horizontally, while the vertical sum of 2542 stands.
    const std::vector<Case> cases = {
        // 3 × 44 + 2 × 6 + 28 wide; 66 chrome + 8 magnification overflow high.
        {"three apps at the bottom", dock(apps(3)), {172, 74}},
        {"empty at the bottom is one icon long", dock({}), {44 + 28, 74}},
        {"empty on the left is one cell long", dock({}, DockEdge::left), {74, 57 + 28}},
        {"three apps on the right", dock(apps(3), DockEdge::right), {74, 3 * 57 + 2 * 6 + 28}},
        {"labels always add a band under a horizontal dock",
         dock(apps(3), DockEdge::top,
              [](DockConfiguration& c) { c.style.showLabels = DockStyle::LabelMode::always; }),
         {172, 74 + 6 + 14}},
        {"labels always add a column beside a vertical dock",
         dock(apps(3), DockEdge::left,
              [](DockConfiguration& c) { c.style.showLabels = DockStyle::LabelMode::always; }),
         {74 + 6 + 44 + 12, 3 * 57 + 2 * 6 + 28}},
        {"a widget removes the label band",
         dock({app(0),
               DockItem(DockItem::Kind::widget(DockWidget::spaceIndicator()), std::nullopt, std::nullopt)},
              DockEdge::bottom,
              [](DockConfiguration& c) { c.style.showLabels = DockStyle::LabelMode::always; }),
         {44 + 1.5 * 44 + 6 + 28, 74}},
        {"a horizontal dock stops at 1400 wide", dock(apps(40)), {1400, 74}},
        {"a vertical dock has no limit", dock(apps(40), DockEdge::left), {74, 40 * 57 + 39 * 6 + 28}},
        {"a floating dock follows its own orientation",
         dock(apps(3), DockEdge::bottom,
              [](DockConfiguration& c) {
                  // The vertical orientation has to win over the bottom edge, which alone would
                  // give a horizontal panel of 172 × 74.
                  c.isFloating = true;
                  c.orientation = Orientation::vertical;
              }),
         {74, 3 * 57 + 2 * 6 + 28}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DockEdgeLayout::panelSize(c.config, std::nullopt), c.expected) << c.name;
    }
}

TEST_F(DockEdgeLayoutTest, PanelSizeWithoutMetricsCountsOnlyThePinnedItems) {
    const auto config =
        dock({app(0), DockItem(DockItem::Kind::widget(DockWidget::liveDock()), std::nullopt, std::nullopt)});
    // Twelve mirrored applications set the two results far apart: 122 points without metrics, 672
    // with them.
    std::vector<Url> mirrored;
    for (int i = 0; i < 12; ++i) {
        mirrored.push_back(*Url::parse("file:///Applications/Mirrored" + std::to_string(i) + ".app/"));
    }
    const std::vector<Url> running{*Url::parse("file:///Applications/Extra.app/")};

    // The live-Dock widget counts its own single cell and no running extra is added.
    EXPECT_EQ(DockEdgeLayout::panelSize(config, std::nullopt).width, 44 + 44 + 6 + 28);
    // The layout's own metrics count every row the dock shows, as the display rows do.
    const auto metrics = DockEdgeLayout::metrics(config, mirrored, running);
    EXPECT_EQ(metrics, DockDisplayItems::metrics(config, mirrored, running));
    // Four rows: the application at 44, the widget at 12 × 44 = 528, the separator at 10 and the
    // extra at 44, plus three gaps and the fixed 28.
    EXPECT_EQ(DockEdgeLayout::panelSize(config, metrics).width, 44 + 12 * 44 + 10 + 44 + 3 * 6 + 28);
}

TEST_F(DockEdgeLayoutTest, CollapsedPanelIsASquareAsThickAsTheBar) {
    // 66 is the bar alone, without the 8 points of magnification overflow that make an open panel
    // 74 thick.
    EXPECT_EQ(DockEdgeLayout::collapsedSize(dock(apps(5))), (Size{66, 66}));
}

TEST_F(DockEdgeLayoutTest, EdgeHiddenAndRevealFramesForEachEdge) {
    // The two rectangles differ at the bottom (50 against 0) and the top (850 against 880), so
    // measuring from the wrong one fails for those edges.
    const Rect visible(100, 50, 1000, 800); // maxX 1100, maxY 850, mid (600, 450)
    const Rect screen(100, 0, 1000, 880);
    const Size size{200, 60};
    struct Case {
        DockEdge edge;
        Rect pinned, hidden, zone, zoneWithoutRest;
    };
    // A pinned panel is centred along its edge, 8 points inside the visible frame; a hidden one
    // lies 4 points beyond the screen. At the top that is 850 − 60 − 8 = 782 and 880 + 4 = 884, on
    // the left 100 + 8 = 108 and 100 − 200 − 4 = −104.
    const std::vector<Case> cases = {
        {DockEdge::top, {500, 782, 200, 60}, {500, 884, 200, 60}, {500, 830, 200, 20}, {100, 830, 1000, 20}},
        {DockEdge::bottom, {500, 58, 200, 60}, {500, -64, 200, 60}, {500, 50, 200, 20}, {100, 50, 1000, 20}},
        {DockEdge::left, {108, 420, 200, 60}, {-104, 420, 200, 60}, {100, 420, 20, 60}, {100, 50, 20, 800}},
        {DockEdge::right,
         {892, 420, 200, 60},
         {1104, 420, 200, 60},
         {1080, 420, 20, 60},
         {1080, 50, 20, 800}},
    };
    for (const auto& c : cases) {
        const Rect pinned = DockEdgeLayout::edgePinnedFrame(c.edge, size, visible);
        EXPECT_EQ(pinned, c.pinned) << c.edge.rawValue();
        // Derived from the pinned frame: only the coordinate across the edge changes, so the panel
        // leaves in a straight line.
        EXPECT_EQ(DockEdgeLayout::hiddenFrame(pinned, c.edge, screen), c.hidden) << c.edge.rawValue();
        // With the pinned frame given, the zone is as long as the panel; without it, the zone runs
        // along the whole visible edge. The second call also leaves out the depth and expects the
        // same 20 points.
        EXPECT_EQ(DockEdgeLayout::revealZone(c.edge, visible, 20, pinned), c.zone) << c.edge.rawValue();
        EXPECT_EQ(DockEdgeLayout::revealZone(c.edge, visible), c.zoneWithoutRest) << c.edge.rawValue();
    }
}

TEST_F(DockEdgeLayoutTest, APanelLargerThanTheVisibleFrameIsNotClampedWhenPinned) {
    // Centred on 437.5, the 2000 points reach from −562.5 to 1437.5, past both ends of the visible
    // frame.
    const Rect pinned = DockEdgeLayout::edgePinnedFrame(DockEdge::left, {74, 2000}, visibleFrame);
    EXPECT_EQ(pinned, Rect(8, 437.5 - 1000, 74, 2000));
}

TEST_F(DockEdgeLayoutTest, AWindowHoldsTheMiddleOfAFrameLongerThanItsSidesMayBe) {
    struct Case {
        Rect frame, expected;
    };
    // In the third row the frame runs from −1000 to 3001. Its part on the visible frame is 0 to
    // 2001 with the middle at 1000.5, and 1001 points about that middle start at 500. Width and
    // height are limited separately, so the 74 survives a cut in height.
    for (const auto& [frame, expected] : std::vector<Case>{
             {{8, -100, 74, 1000}, {8, -100, 74, 1000}},           // fits: unchanged
             {{8, -500, 74, 1001}, {8, -500, 74, 1001}},           // exactly the bound
             {{8, -1000, 74, 4001}, {8, 500, 74, 1001}},           // cut about its middle
             {{8, -1000, 74, 4002}, {8, 500, 74, 1001}},           // an odd excess moves by whole units
             {{-1500, 20, 5001, 60}, {500, 20, 1001, 60}},         // the horizontal side alike
             {{-1500, -2500, 5001, 7001}, {500, 500, 1001, 1001}}, // both
         }) {
        EXPECT_EQ(DockEdgeLayout::windowFrame(frame, 1001, {0, 0, 2001, 2001}), expected);
    }

    // A vertical dock of 10,000 items at either side edge keeps its middle on the edge's middle;
    // a horizontal one is never wider than a window holds.
    for (const DockEdge edge : {DockEdge(DockEdge::left), DockEdge(DockEdge::right),
                                DockEdge(DockEdge::bottom), DockEdge(DockEdge::top)}) {
        // Vertically the items need 570,000 + 59,994 + 28 = 630,022 points, far beyond the limit
        // of 32,767; horizontally the panel has already stopped at 1400.
        const DockConfiguration config = dock(apps(10000), edge);
        const Rect pinned = DockEdgeLayout::edgePinnedFrame(
            edge, DockEdgeLayout::panelSize(config, std::nullopt), visibleFrame);
        const Rect window = DockEdgeLayout::windowFrame(pinned, 32767, visibleFrame);
        EXPECT_LE(window.height(), 32767) << edge.rawValue();
        EXPECT_LE(window.width(), 32767) << edge.rawValue();
        // Half a point of tolerance leaves room for a cut made in whole units.
        EXPECT_NEAR(window.midY(), pinned.midY(), 0.5) << edge.rawValue();
        EXPECT_NEAR(window.midX(), pinned.midX(), 0.5) << edge.rawValue();
        // The point tested is the middle of the visible frame along the dock and the middle of the
        // panel across it, so the window must cover what the display shows.
        EXPECT_TRUE(window.contains(edge.orientation().isHorizontal()
                                        ? Point{visibleFrame.midX(), pinned.midY()}
                                        : Point{pinned.midX(), visibleFrame.midY()}))
            << edge.rawValue();
    }
}

// A floating vertical dock of 40,000 points starts at the bottom of the visible frame and reaches
// far above the display: its window, cut about the middle of the part on the display, lies over
// the display and where X can place it (16-bit positions), at any scale.
TEST_F(DockEdgeLayoutTest, AFloatingDockLongerThanAWindowGetsOneOverItsDisplay) {
    for (const double ratio : {1.0, 1.25, 2.0}) {
        // The limit is in pixels, so the longest side in points shrinks as the scale grows: 32,766
        // at 1, 26,212 at 1.25 and 16,383 at 2. Rounding down keeps the scaled side within the
        // limit.
        const double maxSide = std::floor(32766 / ratio);
        const Rect floating =
            DockEdgeLayout::floatingFrame(NormalizedPoint::center(), {74, 40000}, visibleFrame);
        // The cases below depend on this start. A centre anchor aims at 437.5, but a panel taller
        // than the visible frame is placed at that frame's minimum.
        ASSERT_EQ(floating.minY(), visibleFrame.minY());
        // Both in this space and flipped, as the window system counts from the top.
        const auto flipped = [](const Rect& r) {
            // Turned over against the full screen height of 900, not the visible 875. The dock
            // then runs from 900 − 40,000 = −39,100 to 900, a start that 16 bits cannot hold, and
            // the visible frame from 25 to 900.
            return Rect(r.minX(), screenFrame.maxY() - r.maxY(), r.width(), r.height());
        };
        for (const bool fromTop : {false, true}) {
            const Rect frame = fromTop ? flipped(floating) : floating;
            const Rect visible = fromTop ? flipped(visibleFrame) : visibleFrame;
            const Rect window = DockEdgeLayout::windowFrame(frame, maxSide, visible);
            EXPECT_EQ(window.height(), maxSide) << ratio;
            EXPECT_LE(window.minY(), visible.minY()) << ratio << " covers the visible frame";
            EXPECT_GE(window.maxY(), visible.maxY()) << ratio;
            // Positions are compared in pixels, hence the multiplication by the scale.
            EXPECT_GE(window.minY() * ratio, -32768) << ratio << " a place X holds";
            EXPECT_LE(window.maxY() * ratio, 32767) << ratio;
        }
    }
}

TEST_F(DockEdgeLayoutTest, ClampMovesJustFarEnoughAndPlacesOversizedRectanglesAtTheMinimum) {
    const Rect bounds(0, 0, 1000, 800);
    struct Case {
        Rect rect, expected;
    };
    // In the second row 900 + 200 ends 100 past the right side, so x becomes 800, and y rises from
    // −50 to 0. The size is kept in all four rows, even where it cannot fit.
    for (const auto& [rect, expected] : std::vector<Case>{
             {{100, 100, 200, 100}, {100, 100, 200, 100}}, // fits: unchanged
             {{900, -50, 200, 100}, {800, 0, 200, 100}},   // past the right and the bottom
             {{-30, 750, 200, 100}, {0, 700, 200, 100}},   // past the left and the top
             {{300, 200, 1200, 900}, {0, 0, 1200, 900}},   // larger than the bounds
         }) {
        EXPECT_EQ(DockEdgeLayout::clamp(rect, bounds), expected);
    }
}

TEST_F(DockEdgeLayoutTest, FloatingDocksSitAtTheirAnchorInsideTheVisibleFrame) {
    const Size size{172, 74};
    // The anchor gives the panel's centre: 0.25 × 1440 = 360 and 0.5 × 875 = 437.5, each less half
    // the size.
    EXPECT_EQ(DockEdgeLayout::floatingFrame(NormalizedPoint(0.25, 0.5), size, visibleFrame),
              Rect(360 - 86, 437.5 - 37, 172, 74));
    // A centre on the corner (1440, 0) would leave part of the panel outside, so the frame is
    // moved back in.
    EXPECT_EQ(DockEdgeLayout::floatingFrame(NormalizedPoint(1, 0), size, visibleFrame),
              Rect(1440 - 172, 0, 172, 74));

    const auto screen = SimScreens::makeScreen(1, screenFrame);
    auto floating = dock(apps(3), DockEdge::bottom, [](DockConfiguration& c) { c.isFloating = true; });
    EXPECT_EQ(DockEdgeLayout::frame(floating, screen, std::nullopt), Rect(720 - 86, 437.5 - 37, 172, 74))
        << "no anchor: centred";
    floating.floatingAnchor = NormalizedPoint(0.5, 1);
    // The last argument asks for the collapsed size: a 66-point square centred on 720 and lowered
    // until its top is at 875.
    EXPECT_EQ(DockEdgeLayout::frame(floating, screen, std::nullopt, true), Rect(720 - 33, 875 - 66, 66, 66));
    EXPECT_EQ(DockEdgeLayout::frame(dock(apps(3), DockEdge::top), screen, std::nullopt),
              Rect(720 - 86, 875 - 74 - 8, 172, 74));
}

TEST_F(DockEdgeLayoutTest, AnchorIsTheFrameCentreInUnitsOfTheBounds) {
    // The centre is (200, 150), which gives 200 / 1000 and 150 / 500.
    EXPECT_EQ(DockEdgeLayout::anchor(Rect(100, 100, 200, 100), Rect(0, 0, 1000, 500)),
              NormalizedPoint(0.2, 0.3));
    // The centre (−450, 950) lies outside the bounds, so each coordinate is limited to the range 0
    // to 1.
    EXPECT_EQ(DockEdgeLayout::anchor(Rect(-500, 900, 100, 100), Rect(0, 0, 1000, 500)),
              NormalizedPoint(0, 1));
    // A width of 0 cannot be divided by; both coordinates fall back to the centre, although the
    // height is usable.
    EXPECT_EQ(DockEdgeLayout::anchor(Rect(10, 10, 10, 10), Rect(0, 0, 0, 500)), NormalizedPoint::center());
}

TEST_F(DockEdgeLayoutTest, NearestEdgeBySignedDistanceWithTiesInOrder) {
    const Rect square(0, 0, 100, 100);
    const Rect wide(0, 0, 400, 100);
    struct Case {
        Point point;
        const Rect& rect;
        DockEdge expected;
    };
    // A distance is positive inside and negative once the point has passed that edge, and the
    // smallest wins. For (130, 140) the right gives −30 and the top −40, so the top is chosen. On
    // a tie, left comes before the others and bottom before top.
    for (const auto& [point, rect, expected] : std::vector<Case>{
             {{50, 50}, square, DockEdge::left},  // all four tie
             {{200, 50}, wide, DockEdge::bottom}, // bottom and top tie, nearer than the sides
             {{390, 50}, wide, DockEdge::right},
             {{200, 95}, wide, DockEdge::top},
             {{50, -30}, square, DockEdge::bottom}, // outside: the edge it has passed
             {{130, 140}, square, DockEdge::top},   // outside two edges: the most negative wins
         }) {
        EXPECT_EQ(DockEdge::nearest(point, rect), expected) << point.x << "," << point.y;
    }
}

} // namespace
