#include "EventLoopWait.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Views/QtDockPanel.hpp"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// A dock's window moves over the animation time its controllers set on the panel: at once for
// none, over the time given otherwise.
TEST(QtDockPanelTest, anAnimatedMoveRunsForThePanelsAnimationTime) {
    DesktopPlatform platform;
    QtDockPanel panel({100, 100, 300, 60}, {}, platform.scheduler(), nullptr, nullptr, nullptr);
    panel.orderFrontRegardless();
    const QRect start = panel.geometry();

    panel.setCustomAnimationDuration(0);
    panel.setFrame({400, 100, 300, 60}, true, true);
    const QRect moved = panel.geometry();
    EXPECT_NE(moved, start) << "a move without an animation time is made at once";

    panel.setCustomAnimationDuration(0.2);
    panel.setFrame({100, 100, 300, 60}, true, true);
    EXPECT_EQ(panel.geometry(), moved) << "an animated move starts where the window is";
    EXPECT_TRUE(test::waitUntil([&] { return panel.geometry() != moved && panel.geometry() != start; }))
        << "the window goes the way in steps";
    EXPECT_TRUE(test::waitUntil([&] { return panel.geometry() == start; }));
}

} // namespace
} // namespace korvane
