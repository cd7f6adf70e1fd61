/*
 * Drives the window manager with wmctrl and waits until the space monitor and the show-desktop
 * state follow.
 */
#include "EventLoopWait.hpp"
#include "HostFixture.hpp"
#include "Services/SpaceMonitor.hpp"
#include "TestClient.hpp"
#include "Utilities/DesktopVisibility.hpp"

namespace korvane {
namespace {

using test::runCommand;
using X11SpacesTest = test::HostTest;
using test::waitUntil;

TEST_F(X11SpacesTest, spacesFollowTheDesktopsAndShowDesktopFollowsTheWindowManager) {
    runCommand({"wmctrl", "-n", "4"});
    startHost();
    auto monitor = SpaceMonitor::makeShared();
    ASSERT_TRUE(waitUntil([&] { return *monitor->spaceCount == 4; }));
    EXPECT_EQ(*monitor->activeSpaceNumber, 1);

    // wmctrl counts desktops from 0 and activeSpaceNumber from 1, so desktop 2 is expected as
    // space 3.
    runCommand({"wmctrl", "-s", "2"});
    EXPECT_TRUE(waitUntil([&] { return *monitor->activeSpaceNumber == 3; }));
    EXPECT_GE(*monitor->changeCount, 1);

    // Both directions are tested, which also leaves show-desktop mode off at the end.
    runCommand({"wmctrl", "-k", "on"});
    EXPECT_TRUE(waitUntil([] { return DesktopVisibility::isShowDesktopActive(); }));
    runCommand({"wmctrl", "-k", "off"});
    EXPECT_TRUE(waitUntil([] { return !DesktopVisibility::isShowDesktopActive(); }));
}

} // namespace
} // namespace korvane
