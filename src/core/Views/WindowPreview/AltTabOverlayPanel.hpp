#pragma once

#include "Foundation/Geometry.hpp"

#include <memory>

namespace korvane {

class AltTabOverlayView;

// The switcher's window: borderless, covering a whole screen (menu bar and docks included) above
// every other window, on every desktop, never cycled through. While it is in front it takes the
// keyboard for itself, so the switcher's keys reach it whichever application had the focus, and
// it gives the keyboard back whenever it goes. The host implements it; the simulated Mac records.
class AltTabOverlayPanel {
public:
    virtual ~AltTabOverlayPanel() = default;

    // Shows the panel in front and takes the keyboard.
    virtual void makeKeyAndOrderFront() = 0;
    // Shows the panel again in front without activating the application.
    virtual void orderFrontRegardless() = 0;
    // Takes the panel off screen and gives the keyboard back.
    virtual void orderOut() = 0;
    // Closes the panel for good; nothing shows through it afterwards.
    virtual void close() = 0;
    virtual bool isVisible() const = 0;
    // The view the panel hosts; null when it hosts something else.
    virtual std::shared_ptr<AltTabOverlayView> rootView() const = 0;
};

// Makes the switcher's panels: a new one for every opening.
class AltTabOverlayPanelFactory {
public:
    virtual ~AltTabOverlayPanelFactory() = default;
    // A panel whose content is `frame` (global space, bottom-left origin) hosting `view`, not yet
    // shown.
    virtual std::shared_ptr<AltTabOverlayPanel> makePanel(const Rect& frame,
                                                          std::shared_ptr<AltTabOverlayView> view) = 0;
};

} // namespace korvane
