#pragma once

#include "Foundation/LifetimeToken.hpp"
#include "Foundation/NotificationCenter.hpp"
#include "Foundation/PropertyList.hpp"
#include "Foundation/Scheduler.hpp"
#include "X11/X11WindowTracker.hpp"

namespace korvane {

// Spaces as the X desktop has them: its EWMH desktops. A change of the current desktop or of
// their number is announced as the Space change the docks observe, the desktops can be read in
// the shape of the Spaces preferences, and "Show Desktop" follows `_NET_SHOWING_DESKTOP`.
class X11Spaces {
public:
    X11Spaces(X11WindowTracker& tracker, NotificationCenter& distributedCenter, Scheduler& loop);
    X11Spaces(const X11Spaces&) = delete;
    X11Spaces& operator=(const X11Spaces&) = delete;

    // The Spaces preferences as the system would write them for these desktops: one display
    // whose Spaces are the desktops (uuids "1", "2", …), the current one named.
    PropertyDictionary preferences() const;

    static constexpr const char* activeSpaceDidChangeNotification = "com.apple.spaces.activeSpaceDidChange";

private:
    void handle(const X11WindowTracker::Event& event);
    void applyShowingDesktop();

    X11WindowTracker& tracker_;
    NotificationCenter& distributedCenter_;
    Scheduler& loop_;
    Cancellable observer_;
    LifetimeToken<X11Spaces> lifetime_{this};
};

} // namespace korvane
