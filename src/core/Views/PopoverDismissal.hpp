#pragma once

#include "Foundation/Geometry.hpp"
#include "Platform/EventMonitors.hpp"

#include <functional>
#include <optional>

namespace korvane {

// Decides when a popover that closes at an outside click goes away. It does not take the pointer
// as a popup would, so that a drag started in another application can reach it; it watches the
// mouse buttons instead, and only while the popover shows:
// - a click outside closes it at its release: a press and a release both outside the popover with
//   no drag over any of korvane's windows in between. A drag that another application starts with
//   a press outside and drops onto the popover or its anchor keeps it open;
// - a press in another of korvane's own windows closes it at once, and that click does nothing
//   else there;
// - Escape closes it, and so does its anchor going away;
// - while the popover's own menu is open, every click belongs to the menu.
class PopoverDismissal {
public:
    // `dismiss` hides the popover; its hiding is then reported through hidden().
    PopoverDismissal(EventMonitors& monitors, std::function<void()> dismiss);
    PopoverDismissal(const PopoverDismissal&) = delete;
    PopoverDismissal& operator=(const PopoverDismissal&) = delete;
    ~PopoverDismissal();

    // The popover shows at `frame` (global bottom-left space); reported again at every move or
    // change of size.
    void shown(const Rect& frame);
    // The popover left the screen, whatever closed it.
    void hidden();
    bool isShown() const { return frame_.has_value(); }

    // A drag, from korvane or another application, came over one of korvane's windows.
    void dragEntered();
    // The popover's own context menu opened or closed.
    void setMenuOpen(bool open);
    // What the popover is anchored to left the screen.
    void anchorHidden();

private:
    std::optional<MonitoredEvent> localEvent(const MonitoredEvent& event);
    void globalEvent(const MonitoredEvent& event);
    bool isOutside(const MonitoredEvent& event) const;
    void dismiss();
    // Stops watching, except for the release of a click that is still to be swallowed.
    void stopWatching();

    EventMonitors& monitors_;
    std::function<void()> dismiss_;
    std::optional<Rect> frame_;
    EventMonitorToken local_ = 0;
    std::optional<EventMonitorToken> global_;
    // A press outside the popover whose release has not come yet, and whether a drag came over
    // korvane since.
    bool pressedOutside_ = false;
    bool dragged_ = false;
    bool menuOpen_ = false;
    // The press that closed the popover in korvane's own window was swallowed: so is its release.
    bool swallowsRelease_ = false;
};

} // namespace korvane
