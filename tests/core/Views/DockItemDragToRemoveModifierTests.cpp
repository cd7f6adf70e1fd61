/*
 * Drives the drag-to-remove gesture of a dock icon with chosen translations and checks its look,
 * its removals and the value returned at release. A gesture is one or more dragChanged calls
 * followed by dragEnded. The first translation of at least 8 points starts the drag, and the
 * release decides by the distance toward the dock's edge: 43 points are enough, 42 are not.
 * Removals arrive through a callback that counts them in the fixture.
 */
#include "SimulatedMac.hpp"
#include "Views/DockItemDragToRemoveModifier.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

class DragToRemoveTest : public ::testing::Test {
protected:
    DockItemDragToRemoveModifier modifier(DockEdge edge, bool enabled = true) {
        // The callback captures the fixture, so a modifier must not outlive the test that made it.
        return DockItemDragToRemoveModifier(edge, enabled, [this] { ++removals; });
    }
    // A press that moves straight to `translation` (past the minimum distance) and is released there.
    std::optional<DockItemDragToRemoveModifier::Spring> drag(DockItemDragToRemoveModifier& m,
                                                             Size translation) {
        m.dragChanged(translation);
        return m.dragEnded(translation);
    }

    SimulatedMac mac;
    int removals = 0;
};

TEST_F(DragToRemoveTest, OnlyAPullPastTheThresholdTowardTheEdgeRemoves) {
    struct Case {
        DockEdge edge;
        Size translation;
        bool removes;
    };
    for (const auto& [edge, translation, removes] : std::vector<Case>{
             {DockEdge::bottom, {0, 42}, false},
             {DockEdge::bottom, {0, 43}, true},
             {DockEdge::bottom, {300, 10}, false}, // only the part across the edge counts
             {DockEdge::bottom, {0, -100}, false},
             {DockEdge::top, {0, -43}, true},
             {DockEdge::top, {0, 100}, false},
             {DockEdge::left, {-43, 0}, true},
             {DockEdge::left, {43, 0}, false},
             {DockEdge::right, {43, 0}, true},
             {DockEdge::right, {-300, 0}, false},
         }) {
        // One fixture serves all ten cases, so a removal counted for one case must not carry over
        // to the next.
        removals = 0;
        auto m = modifier(edge);
        // Each case moves more than 8 points, so the drag is recognised and its release gives a
        // spring, whether or not it removes the icon.
        EXPECT_EQ(drag(m, translation).has_value(), true);
        EXPECT_EQ(removals, removes ? 1 : 0)
            << edge.rawValue() << " " << translation.width << "," << translation.height;
        EXPECT_FALSE(m.isDragging());
        EXPECT_EQ(m.dragTranslation(), (Size{0, 0}));
    }
}

TEST_F(DragToRemoveTest, TheIconFollowsThePointerAndShowsAtOnceWhetherItWillBeRemoved) {
    auto m = modifier(DockEdge::bottom);
    m.dragChanged({5, 20});
    EXPECT_TRUE(m.isDragging());
    EXPECT_EQ(m.dragTranslation(), (Size{5, 20}));
    EXPECT_EQ(m.opacity(), 1);
    EXPECT_EQ(m.scale(), 1);

    m.dragChanged({5, 50});
    EXPECT_EQ(m.opacity(), 0.4);
    EXPECT_EQ(m.scale(), 0.86);

    // Dragged back under the threshold before the release: normal look, nothing removed.
    m.dragChanged({5, 30});
    EXPECT_EQ(m.opacity(), 1);
    EXPECT_EQ(m.scale(), 1);
    const auto spring = m.dragEnded({5, 30});
    // The last translation counts, not the farthest: 50 was past the threshold, 30 is not.
    EXPECT_EQ(removals, 0);
    EXPECT_EQ(spring, (DockItemDragToRemoveModifier::Spring{0.28, 0.82}));
    EXPECT_EQ(m.dragTranslation(), (Size{0, 0}));
}

TEST_F(DragToRemoveTest, APressThatMovesLessThanEightPointsIsNoDrag) {
    auto m = modifier(DockEdge::bottom);
    m.dragChanged({0, 7});
    EXPECT_FALSE(m.isDragging());
    EXPECT_EQ(m.dragTranslation(), (Size{0, 0}));
    EXPECT_EQ(m.dragEnded({0, 7}), std::nullopt);
    EXPECT_EQ(removals, 0);

    // Once recognised, the drag follows even small translations back toward the start.
    m.dragChanged({0, 8});
    // 2 is under the 8-point minimum, but that limit applies only until the drag is recognised.
    m.dragChanged({0, 2});
    EXPECT_EQ(m.dragTranslation(), (Size{0, 2}));
}

TEST_F(DragToRemoveTest, ADisabledModifierNeverMovesOrRemoves) {
    auto m = modifier(DockEdge::bottom, false);
    m.dragChanged({0, 200});
    EXPECT_FALSE(m.isDragging());
    EXPECT_EQ(m.dragTranslation(), (Size{0, 0}));
    EXPECT_EQ(m.opacity(), 1);
    m.dragEnded({0, 200});
    EXPECT_EQ(removals, 0);
}

TEST_F(DragToRemoveTest, WithReduceMotionTheIconIsBackAtOnce) {
    mac.accessibilityDisplay().reduceMotion = true;
    auto m = modifier(DockEdge::bottom);
    EXPECT_EQ(drag(m, {0, 20}), std::nullopt);
    EXPECT_EQ(m.dragTranslation(), (Size{0, 0}));
    // No spring here does not mean no drag: 60 points still remove the icon, and the count goes to
    // 1.
    EXPECT_EQ(drag(m, {0, 60}), std::nullopt);
    EXPECT_EQ(removals, 1);
}

} // namespace
