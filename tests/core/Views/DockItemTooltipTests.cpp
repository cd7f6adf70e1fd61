/*
 * Checks where an icon's name tooltip is placed for each dock edge, in coordinates with y growing
 * downward. The tooltip goes on the side facing away from the edge and is centred on the icon
 * along the other axis. Given a visible frame, it is then shifted, not shrunk, so that it begins
 * inside that frame. The alignment and offset in the first test describe the same place that the
 * frame gives in full.
 */
#include "Views/DockItemTooltip.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

TEST(DockItemTooltip, SitsOnTheSideOfTheIconAwayFromTheScreenEdge) {
    // View coordinates, y downward: a 44-point icon and a tooltip wider than it.
    const Rect icon(100, 200, 44, 44);
    const Size tooltip{120, 22};
    struct Case {
        DockEdge edge;
        DockItemTooltip::Alignment alignment;
        Size offset;
        Rect frame;
    };
    using A = DockItemTooltip::Alignment;
    // For the bottom dock, x = 100 + 22 - 60 = 62 and y = 200 - 22 - 10 = 168. For the right dock,
    // x = 100 - 120 - 18 = -38: without a visible frame nothing keeps the tooltip on the screen.
    for (const auto& c : std::vector<Case>{
             // Bottom edge on the frame's top edge, moved up; centred, so it overhangs both sides
             // equally.
             {DockEdge::bottom, A::top, {0, -10}, {62, 168, 120, 22}},
             {DockEdge::top, A::bottom, {0, 10}, {62, 254, 120, 22}},
             // Leading edge on the frame's trailing edge, moved 18 points on.
             {DockEdge::left, A::trailing, {18, 0}, {162, 211, 120, 22}},
             {DockEdge::right, A::leading, {-18, 0}, {-38, 211, 120, 22}},
         }) {
        EXPECT_EQ(DockItemTooltip::overlayAlignment(c.edge), c.alignment) << c.edge.rawValue();
        EXPECT_EQ(DockItemTooltip::offset(c.edge), c.offset) << c.edge.rawValue();
        const Rect frame = DockItemTooltip::frame(icon, tooltip, c.edge);
        EXPECT_EQ(frame, c.frame) << c.edge.rawValue();
        EXPECT_FALSE(frame.intersects(icon)) << c.edge.rawValue() << ": it never lies over the icon it names";
    }
}

TEST(DockItemTooltip, KeepsItsPlacementWhereItFitsAndIsMovedJustInsideTheVisibleFrameWhereItWouldNot) {
    // Qt's screen space, y downward: a 1920 × 1080 screen less a 24-point panel along its top.
    const Rect visible(0, 24, 1920, 1056);
    struct Case {
        const char* what;
        DockEdge edge;
        Rect icon;
        Size tooltip;
        Rect frame;
    };
    // Each expected frame is the plain placement, then the shift. Under the top dock, x would be
    // 1870 + 22 - 100 = 1792 but may be at most 1920 - 200 = 1720. Where the tooltip is wider than
    // the screen the two limits clash, and the left one wins: 0, not 1920 - 2000 = -80.
    for (const auto& c : std::vector<Case>{
             {"a short name beside a left dock fits",
              DockEdge::left,
              {16, 500, 44, 44},
              {40, 22},
              {78, 511, 40, 22}},
             {"a long name beside a left dock runs away from it",
              DockEdge::left,
              {16, 500, 44, 44},
              {200, 22},
              {78, 511, 200, 22}},
             {"a long name beside a right dock runs away from it",
              DockEdge::right,
              {1860, 500, 44, 44},
              {200, 22},
              {1642, 511, 200, 22}},
             {"a name too long for the room beside a right dock starts at the screen's left edge",
              DockEdge::right,
              {100, 500, 44, 44},
              {200, 22},
              {0, 511, 200, 22}},
             {"over a bottom dock's first icon in the corner",
              DockEdge::bottom,
              {10, 1020, 44, 44},
              {200, 22},
              {0, 988, 200, 22}},
             {"under a top dock's last icon in the corner",
              DockEdge::top,
              {1870, 32, 44, 44},
              {200, 22},
              {1720, 86, 200, 22}},
             {"beside a left dock's first icon, up against the panel",
              DockEdge::left,
              {16, 10, 44, 44},
              {40, 22},
              {78, 24, 40, 22}},
             {"wider than the screen: its text begins on it",
              DockEdge::bottom,
              {900, 1020, 44, 44},
              {2000, 22},
              {0, 988, 2000, 22}},
         }) {
        EXPECT_EQ(DockItemTooltip::frame(c.icon, c.tooltip, c.edge, visible), c.frame) << c.what;
    }
}

TEST(DockItemTooltip, BesideAButtonItLiesWhollyOffItOnTheSideAwayFromTheScreenEdge) {
    const Rect visible(0, 0, 1920, 1080);
    const Rect button(100, 500, 60, 60);
    const Size tooltip{80, 22};
    struct Case {
        DockEdge edge;
        Rect frame;
    };
    // The gap to the button is 6 points on every side, unlike the 10 or 18 beside an icon: left
    // gives 100 + 60 + 6 = 166, bottom gives 500 - 6 - 22 = 472.
    for (const auto& c : std::vector<Case>{
             {DockEdge::left, {166, 519, 80, 22}},
             {DockEdge::right, {14, 519, 80, 22}},
             {DockEdge::top, {90, 566, 80, 22}},
             {DockEdge::bottom, {90, 472, 80, 22}},
         }) {
        EXPECT_EQ(DockItemTooltip::frameBeside(button, tooltip, c.edge, visible), c.frame)
            << c.edge.rawValue();
    }
    // A long name beside a button in the screen's corner stays on the screen.
    EXPECT_EQ(DockItemTooltip::frameBeside({1850, 1010, 60, 60}, {200, 22}, DockEdge::bottom, visible),
              Rect(1720, 982, 200, 22));
}

} // namespace
