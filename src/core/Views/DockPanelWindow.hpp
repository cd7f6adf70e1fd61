#pragma once

#include "Foundation/Geometry.hpp"
#include "Platform/Screens.hpp"

#include <optional>

namespace korvane {

// What the dock logic moves of a dock's panel window: its frame, its stacking level, its place in
// front, and how long its animated moves take. The host's panel implements it.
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
};

} // namespace korvane
