#pragma once

#include "Foundation/Geometry.hpp"

#include <algorithm>

namespace korvane {

// The menu bar and the camera notch, as far as dock panels and the status item must keep clear of
// them. Rectangles are in the global space with a bottom-left origin.
class MenuBarClearance {
public:
    MenuBarClearance() = delete;

    // Window levels. No window server here reports them, so the levels the panels are stacked
    // against are fixed: the main menu's, at which dock panels normally sit, and the Dock's.
    static constexpr int mainMenuWindowLevel = 24;
    static constexpr int dockWindowLevel = 20;
    // The level just below the menu bar and still above the Dock, for a panel passing the menu bar.
    static constexpr int belowMenuBar = std::min(mainMenuWindowLevel - 1, dockWindowLevel + 1);

    // The strip between the visible frame's top and the display's top; the zero rectangle on a
    // display without a menu bar.
    static Rect menuBarBand(const Rect& screenFrame, const Rect& visibleFrame);
    // Whether anything between the two frames passes through the band.
    static bool animationCrossesMenuBar(const Rect& from, const Rect& to, const Rect& band);
    // The gap between the two menu-bar areas beside the camera housing (zero rectangles where the
    // display has none); the zero rectangle when there is no such gap.
    static Rect notchRect(const Rect& auxiliaryTopLeft, const Rect& auxiliaryTopRight);
    // Whether the status item's button sits under (or right beside) the notch, where it would be
    // hidden.
    static bool statusItemShouldYield(const Rect& buttonFrame, const Rect& notch);
};

} // namespace korvane
