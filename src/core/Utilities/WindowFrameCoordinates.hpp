#pragma once

#include "Foundation/Geometry.hpp"
#include "Platform/Screens.hpp"

namespace korvane {

// Converts window frames between the window server's top-left space (the window list and
// Accessibility: origin at the primary display's top-left corner, y growing downward) and the
// bottom-left screen space of screens and panels, and decides whether a window covers a display.
class WindowFrameCoordinates {
public:
    WindowFrameCoordinates() = delete;

    // The height of the first display, the one holding the menu bar, whose top edge both spaces
    // share; read anew on every call, 0 without any screen. It need not lie at the origin: where
    // displays are placed side by side at different heights, another display may start at (0, 0).
    static double primaryDisplayHeight(const Screens& screens);
    // The same for the installed platform's screens.
    static double primaryDisplayHeight();
    // The same rectangle in the bottom-left space; the two spaces share the x axis.
    static Rect appKitFrame(const Rect& cgWindowBounds);
    // Whether `frame` fills most of `screenFrame`; both must be in the same space.
    static bool frameCoversDisplay(const Rect& frame, const Rect& screenFrame);
};

} // namespace korvane
