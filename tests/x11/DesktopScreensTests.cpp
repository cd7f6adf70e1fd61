#include "EventLoopWait.hpp"
#include "Platform/DesktopScreens.hpp"
#include "Platform/QtScheduler.hpp"
#include "TestClient.hpp"
#include "Utilities/KeyWindowScreen.hpp"
#include "X11Test.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <vector>

namespace korvane {
namespace {

using test::X11Test;

// The window manager's part: it publishes the work area of each desktop on the root window.
void publishWorkArea(int bottomReserved) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 13, "_NET_WORKAREA"), nullptr);
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    std::vector<std::uint32_t> areas;
    for (int desktop = 0; desktop < 4; ++desktop) {
        areas.insert(areas.end(), {0, 0, screen->width_in_pixels,
                                   std::uint32_t(screen->height_in_pixels - bottomReserved)});
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom, XCB_ATOM_CARDINAL, 32,
                        std::uint32_t(areas.size()), areas.data());
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a round trip
    xcb_disconnect(c);
}

TEST_F(X11Test, theVisibleFrameFollowsTheWorkArea) {
    auto x11 = X11Connection::fromQt();
    ASSERT_NE(x11, nullptr);
    NotificationCenter notifications;
    int changes = 0;
    auto observer = notifications.addObserver(screenParametersChangedNotification, [&] { ++changes; });
    const DesktopScreens screens(notifications, x11.get());
    const double height = QGuiApplication::primaryScreen()->geometry().height();
    const double width = QGuiApplication::primaryScreen()->geometry().width();
    EXPECT_EQ(screens.mainScreen()->visibleFrame, Rect(0, 0, width, height));

    publishWorkArea(48);
    ASSERT_TRUE(test::waitUntil([&] {
        return screens.mainScreen()->visibleFrame == Rect(0, 48, width, height - 48);
    })) << screens.mainScreen()->visibleFrame.minY();
    EXPECT_GE(changes, 1);
    EXPECT_EQ(screens.mainScreen()->frame, Rect(0, 0, width, height));

    publishWorkArea(0);
    EXPECT_TRUE(
        test::waitUntil([&] { return screens.mainScreen()->visibleFrame == Rect(0, 0, width, height); }));
}

// The main screen is the one holding the active window. The server has one screen; two displays
// side by side are made by halving it, and the frame read from X decides between them.
TEST_F(X11Test, theMainScreenHoldsTheActiveWindowAndThereIsNoneWithoutOne) {
    ASSERT_NO_FATAL_FAILURE(requirePrograms({"xterm", "xdotool"}));
    auto x11 = X11Connection::fromQt();
    ASSERT_NE(x11, nullptr);
    QtScheduler loop;
    const X11WindowTracker tracker(*x11, loop);
    NotificationCenter notifications;
    const DesktopScreens screens(notifications, x11.get(), &tracker);
    const Screen whole = screens.screens().front();
    EXPECT_FALSE(screens.mainScreen().has_value()) << "no window is active yet";
    Screen left = whole;
    left.frame = Rect(0, 0, whole.frame.width() / 2, whole.frame.height());
    Screen right = whole;
    right.frame = Rect(whole.frame.width() / 2, 0, whole.frame.width() / 2, whole.frame.height());
    const auto holder = [&] { return KeyWindowScreen::holding({left, right}, screens.keyWindowFrame()); };

    auto xterm = test::ChildProcess::start({"xterm", "-geometry", "80x24+100+100"});
    ASSERT_TRUE(xterm);
    ASSERT_TRUE(test::waitUntil([&] {
        const WindowFacts* active = tracker.window(tracker.activeWindow());
        return active != nullptr && active->pid == xterm->pid();
    }));
    EXPECT_EQ(screens.mainScreen(), whole);
    // The frame as the window manager placed it, flipped into the bottom-left space.
    const WindowFacts& active = *tracker.window(tracker.activeWindow());
    EXPECT_EQ(screens.keyWindowFrame(), Rect(active.frame.minX(), whole.frame.height() - active.frame.maxY(),
                                             active.frame.width(), active.frame.height()));
    EXPECT_EQ(holder()->frame, left.frame);

    const std::string id = std::to_string(active.id);
    const int rightX = static_cast<int>(right.frame.minX()) + 40;
    test::runCommand({"xdotool", "windowmove", id, std::to_string(rightX), "100"});
    EXPECT_TRUE(test::waitUntil([&] { return holder() && holder()->frame == right.frame; }));
    // Straddling the middle, seven tenths of it on the left half.
    const int straddling = static_cast<int>(right.frame.minX() - 0.7 * active.frame.width());
    test::runCommand({"xdotool", "windowmove", id, std::to_string(straddling), "100"});
    EXPECT_TRUE(test::waitUntil([&] { return holder() && holder()->frame == left.frame; }));

    // The window goes and nothing else takes the focus.
    xterm->stop();
    EXPECT_TRUE(test::waitUntil([&] { return !screens.mainScreen().has_value(); }));
}

} // namespace
} // namespace korvane
