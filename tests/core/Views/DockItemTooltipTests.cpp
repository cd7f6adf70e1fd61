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
    for (const auto& c : std::vector<Case>{
             // Top edge at the frame's top, moved up; centred, so it overhangs both sides equally.
             {DockEdge::bottom, A::top, {0, -10}, {62, 190, 120, 22}},
             {DockEdge::top, A::bottom, {0, 10}, {62, 232, 120, 22}},
             // Trailing edge 18 points past the frame's trailing edge.
             {DockEdge::left, A::trailing, {18, 0}, {42, 211, 120, 22}},
             {DockEdge::right, A::leading, {-18, 0}, {82, 211, 120, 22}},
         }) {
        EXPECT_EQ(DockItemTooltip::overlayAlignment(c.edge), c.alignment) << c.edge.rawValue();
        EXPECT_EQ(DockItemTooltip::offset(c.edge), c.offset) << c.edge.rawValue();
        EXPECT_EQ(DockItemTooltip::frame(icon, tooltip, c.edge), c.frame) << c.edge.rawValue();
    }
}

} // namespace
