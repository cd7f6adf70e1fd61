#pragma once

#include "Platform/Screens.hpp"

#include <optional>
#include <string>

namespace korvane {

// Answers, per display, whether a full-screen window shows on it and whether its docks should
// stay shown because the user is looking at the desktop, and follows the system's Show Desktop
// gesture. Process-wide state without instances; a newly installed platform starts it afresh.
class DesktopVisibility {
public:
    DesktopVisibility() = delete;

    // Installs the Show Desktop and Space-change observers; only the first call acts.
    static void startMonitoringIfNeeded();

    // Whether Show Desktop is in effect, as the system's notifications last announced.
    static bool isShowDesktopActive();
    static void setShowDesktopActive(bool active);

    // Whether a full-screen window shows on the display; an answer is reused for 0.2 s, and for
    // as long as the platform reports no change of its windows, screens or trust.
    static bool hasFullScreenWindow(const Screen& screen);
    // Whether another application has a window larger than 40 by 40 points on the display.
    static bool hasObscuringAppWindows(const Screen& screen);
    // Whether docks on the display should stay shown for the desktop (no display: only Show
    // Desktop or an exempt application in front keeps them).
    static bool shouldKeepDocksVisible(const std::optional<Screen>& screen);

    // The key a display's cached answers are kept under: its frame's minimum x, minimum y and
    // width, to whole points ("0:0:1512"). Two displays of one origin and width share it.
    static std::string screenCacheKey(const Screen& screen);
};

} // namespace korvane
