#pragma once

#include "Platform/EventMonitors.hpp"

#include <functional>
#include <optional>

namespace korvane {

// Decides when a popover that closes at an outside click goes away. It does not take the pointer
// as a popup would, so that a drag started in another application can reach it; it watches the
// mouse buttons instead, and only while the popover shows:
// - a click outside closes it at its release: a press that the popover's own window did not get,
//   released with no drag over any of korvane's windows since the previous release. A drag that
//   another application starts with a press outside and drops onto the popover or its anchor
//   keeps it open;
// - a press in another of korvane's own windows closes it at once; a left click there does
//   nothing else, a right press goes on to open that window's menu;
// - Escape closes it, and so does its anchor going away;
// - another application's window made active closes it, from the keyboard (the window manager's
//   switching, another program activating its window); one made active by a press (while the
//   button is down, or only once it is up) leaves the decision to that press's release as above,
//   since a drag from there may still end on the popover or its dock;
// - while a menu is open over it, every click belongs to the menu.
// Which window a press went to is what tells inside from outside: the popover's place on screen
// may not be known yet when the window manager has just framed it. The global monitors usually see
// a press in korvane's own windows after the local ones; when a window manager holds the press to
// make the popover active and hands it on later, the window the global press names tells.
class PopoverDismissal {
public:
    // `dismiss` hides the popover; its hiding is then reported through hidden().
    PopoverDismissal(EventMonitors& monitors, std::function<void()> dismiss);
    PopoverDismissal(const PopoverDismissal&) = delete;
    PopoverDismissal& operator=(const PopoverDismissal&) = delete;
    ~PopoverDismissal();

    // The popover shows in the window numbered `windowNumber`.
    void shown(std::uint64_t windowNumber);
    // The popover left the screen, whatever closed it.
    void hidden();
    bool isShown() const { return window_.has_value(); }

    // A drag, from korvane or another application, came over one of korvane's windows.
    void dragEntered();
    // A menu (the popover's context menu, a field's edit menu) opened over the popover or closed.
    void setMenuOpen(bool open);
    // What the popover is anchored to left the screen.
    void anchorHidden();

private:
    std::optional<MonitoredEvent> localEvent(const MonitoredEvent& event);
    void globalEvent(const MonitoredEvent& event);
    void activationLost(bool byPress);
    void dismiss();
    // Stops watching, except for the release of a click that is still to be swallowed.
    void stopWatching();

    EventMonitors& monitors_;
    std::function<void()> dismiss_;
    std::optional<std::uint64_t> window_;
    EventMonitorToken local_ = 0;
    std::optional<EventMonitorToken> global_;
    std::optional<EventMonitorToken> activation_;
    // The popover's window got the press that the global monitors are still to see; the global
    // monitors saw a press go to the popover before its window got it; a press outside korvane's
    // windows, until its release; a drag came over korvane since the last release.
    bool pressClaimed_ = false;
    bool claimToCome_ = false;
    bool pressedOutside_ = false;
    bool dragged_ = false;
    bool menuOpen_ = false;
    // The press that closed the popover in korvane's own window was swallowed: so is its release.
    bool swallowsRelease_ = false;
};

} // namespace korvane
