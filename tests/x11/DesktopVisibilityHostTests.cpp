/*
 * Runs a platform host against real client windows, changes those windows with wmctrl and xdotool,
 * and checks that the answers of DesktopVisibility follow. Each test starts the host before it
 * starts a client or asks a question. The host's window tracker turns a process id into the window
 * id that the command-line tools take. The window manager's changes arrive through the event loop,
 * so each command is followed by a waitUntil, and the plain expectations read state that an
 * earlier wait has settled.
 */
#include "EventLoopWait.hpp"
#include "HostFixture.hpp"
#include "TestClient.hpp"
#include "Utilities/DesktopVisibility.hpp"

namespace korvane {
namespace {

using test::ChildProcess;
using test::runCommand;
using test::waitUntil;
using DesktopVisibilityHostTest = test::HostTest;

// Takes the frontmost window of the process, or 0 while the tracker knows none. No X window has
// the id 0, so callers can poll until the result differs from it.
std::uint32_t windowOf(DesktopPlatform& host, std::int32_t pid) {
    for (const auto* window : host.windowTracker()->frontToBack()) {
        if (window->pid == pid) {
            return window->id;
        }
    }
    return 0;
}

// The checks keep their answers between the window manager's changes: each change must still
// reach them.
TEST_F(DesktopVisibilityHostTest, theChecksFollowAWindowGoingFullScreenMovingBetweenDisplaysAndMinimizing) {
    DesktopPlatform& host = startHost();
    auto terminal = ChildProcess::start({"xterm", "-geometry", "80x24+100+100"});
    ASSERT_TRUE(waitUntil([&] { return windowOf(host, terminal->pid()) != 0; }));
    const std::string window = std::to_string(windowOf(host, terminal->pid()));
    const Screen screen = host.screens().screens().front();
    ASSERT_TRUE(waitUntil([&] { return DesktopVisibility::hasObscuringAppWindows(screen); }));
    ASSERT_TRUE(waitUntil([&] { return host.workspace().frontmostApplication().has_value(); }));
    EXPECT_FALSE(DesktopVisibility::hasFullScreenWindow(screen));

    // With -i, wmctrl takes its window argument as a numeric id instead of matching it against
    // titles.
    runCommand({"wmctrl", "-i", "-r", window, "-b", "add,fullscreen"});
    EXPECT_TRUE(waitUntil([&] { return DesktopVisibility::hasFullScreenWindow(screen); }));
    runCommand({"wmctrl", "-i", "-r", window, "-b", "remove,fullscreen"});
    EXPECT_TRUE(waitUntil([&] { return !DesktopVisibility::hasFullScreenWindow(screen); }));

    // A second display to the right of the first: the terminal moves onto it and back.
    Screen right = screen;
    // This display is a value made up by the test, lying over the right half of `screen`: for a
    // width of 1280 it would start at 640 and be 640 wide. A window moved onto it is still inside
    // `screen`, so its arrival and departure can be seen on `right` alone.
    right.frame =
        Rect(screen.frame.midX(), screen.frame.minY(), screen.frame.width() / 2, screen.frame.height());
    right.visibleFrame = right.frame;
    EXPECT_FALSE(DesktopVisibility::hasObscuringAppWindows(right));
    runCommand(
        {"xdotool", "windowmove", window, std::to_string(static_cast<int>(right.frame.minX()) + 100), "100"});
    EXPECT_TRUE(waitUntil([&] { return DesktopVisibility::hasObscuringAppWindows(right); }));
    runCommand({"xdotool", "windowmove", window, "100", "100"});
    EXPECT_TRUE(waitUntil([&] { return !DesktopVisibility::hasObscuringAppWindows(right); }));
    EXPECT_TRUE(DesktopVisibility::hasObscuringAppWindows(screen));

    runCommand({"xdotool", "windowminimize", window});
    EXPECT_TRUE(waitUntil([&] { return !DesktopVisibility::hasObscuringAppWindows(screen); }));
}

// A file manager drawing the desktop stands where the platform's own file manager does: in front,
// it keeps the docks shown over other windows, and its screen-sized window is no full-screen one.
TEST_F(DesktopVisibilityHostTest, theApplicationDrawingTheDesktopKeepsDocksShownWhenInFront) {
    DesktopPlatform& host = startHost();
    const Screen screen = host.screens().screens().front();
    auto terminal = ChildProcess::start({"xterm", "-geometry", "80x24+100+100"});
    auto desktop = ChildProcess::start({KORVANE_DESKTOP_WINDOW});
    ASSERT_TRUE(terminal && desktop);
    ASSERT_TRUE(waitUntil(
        [&] { return windowOf(host, terminal->pid()) != 0 && windowOf(host, desktop->pid()) != 0; }));
    // Asks the workspace afresh at each call. The result is optional, so the waits below test it
    // before they read through it.
    const auto front = [&] { return host.workspace().frontmostApplication(); };

    runCommand({"xdotool", "windowactivate", std::to_string(windowOf(host, terminal->pid()))});
    ASSERT_TRUE(waitUntil([&] { return front() && front()->processIdentifier == terminal->pid(); }));
    EXPECT_FALSE(front()->ownsDesktopWindow);
    EXPECT_FALSE(DesktopVisibility::shouldKeepDocksVisible(screen)) << "the terminal obscures the display";

    runCommand({"xdotool", "windowactivate", std::to_string(windowOf(host, desktop->pid()))});
    ASSERT_TRUE(waitUntil([&] { return front() && front()->processIdentifier == desktop->pid(); }))
        << runCommand({"xprop", "-root", "_NET_ACTIVE_WINDOW"});
    EXPECT_TRUE(front()->ownsDesktopWindow);
    EXPECT_TRUE(DesktopVisibility::shouldKeepDocksVisible(screen));
    // With no screen given, the desktop's owner being in front still decides the answer.
    EXPECT_TRUE(DesktopVisibility::shouldKeepDocksVisible(std::nullopt));
    EXPECT_FALSE(DesktopVisibility::hasFullScreenWindow(screen));
}

} // namespace
} // namespace korvane
