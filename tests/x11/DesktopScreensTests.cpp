#include "EventLoopWait.hpp"
#include "Platform/DesktopScreens.hpp"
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

} // namespace
} // namespace korvane
