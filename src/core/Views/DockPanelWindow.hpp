#pragma once

#include "Foundation/Geometry.hpp"
#include "Platform/Screens.hpp"

#include <optional>

namespace korvane {

// What the dock logic moves of a dock's panel window: its frame, its stacking level, its place in
// front, how long its animated moves take, and the popovers its content opened beside it. The
// host's panel implements it.
class DockPanelWindow {
public:
    virtual ~DockPanelWindow() = default;

    // In the global space with a bottom-left origin.
    virtual Rect frame() const = 0;
    // Moves the panel; `display` redraws it at once, `animate` moves it over the custom animation
    // duration instead of jumping.
    virtual void setFrame(const Rect& frame, bool display, bool animate) = 0;
    // Window levels as in MenuBarClearance: higher levels stack above lower ones.
    virtual void setLevel(int level) = 0;
    // Brings the panel in front without activating the application.
    virtual void orderFrontRegardless() = 0;
    // Seconds that every animated move takes from now on.
    virtual void setCustomAnimationDuration(double seconds) = 0;
    // The display the panel is on; absent while it is on none (hidden past the edge, for one).
    virtual std::optional<Screen> screen() const = 0;
    // Closes the popovers the panel's content opened beside it (a stack's, a widget's): the panel
    // is leaving the screen or going to another edge or display, and they would point at nothing
    // or open the wrong way. While it only moves along its edge they follow their anchors.
    virtual void closePopovers() = 0;
    // Whether a popover the panel's content opened shows: an auto-hiding dock stays while one
    // does, since the user is working in it away from the dock.
    virtual bool showsPopover() const = 0;
};

} // namespace korvane
