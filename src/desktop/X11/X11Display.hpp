#pragma once

#include <optional>
#include <string>

namespace korvane {

// How korvane reaches a display. It runs on X11: in a Wayland session through XWayland, where
// only X clients are visible. An explicitly chosen offscreen platform (tests, headless runs) is
// kept.
class X11Display {
public:
    // Chooses Qt's platform before the QApplication exists: "xcb" unless QT_QPA_PLATFORM asks
    // for offscreen. Returns why korvane cannot start when there is no X display to use.
    static std::optional<std::string> choosePlatform();
    // Whether this is a Wayland session (korvane then sees it through XWayland).
    static bool isWaylandSession();
    // The one log line that says what korvane cannot see in a Wayland session.
    static void logWaylandLimits();
};

} // namespace korvane
