#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Published.hpp"
#include "X11/X11SelectionOwnerWatch.hpp"
#include "X11/X11XSettings.hpp"

#include <set>

namespace korvane {

class Scheduler;
class X11Connection;

// The settings the desktop's XSETTINGS manager publishes now: read from the `_XSETTINGS_SETTINGS`
// property of the window that owns the screen's `_XSETTINGS_Sn` selection, again whenever the
// manager rewrites it, and taken from the new manager when another takes over. None where no
// manager runs. Every new read is announced, so a setting is followed while the desktop runs.
//
// Rewrites are read once per turn of the loop, however many arrive in it: a manager rewriting its
// settings tens of thousands of times a second costs one read a turn, and the last settings stand.
//
// Qt reads the settings too, with a reader of its own on the manager that ran when it connected,
// at every property change of that manager's window. That reader loops for good, holding the
// whole server grabbed, on a property of another type than `_XSETTINGS_SETTINGS`. So Qt never
// hears of those changes: korvane's reader, which refuses such a property, is the only one.
class X11XSettingsWatch {
public:
    X11XSettingsWatch(X11Connection& x, Scheduler& loop);
    X11XSettingsWatch(const X11XSettingsWatch&) = delete;
    X11XSettingsWatch& operator=(const X11XSettingsWatch&) = delete;

    Published<X11XSettings>& settings() { return settings_; }
    const X11XSettings& current() const { return settings_.get(); }

private:
    // Why a manager's settings could not be taken; each is logged once per manager.
    enum class Problem { wrongType, unreadable };

    // Watches the new manager's window and reads its settings.
    void follow(xcb_window_t owner);
    void read(xcb_window_t owner);
    // Logs `problem` unless this manager already had it.
    bool firstTime(Problem problem) { return reported_.insert(problem).second; }

    X11Connection& x_;
    Scheduler& loop_;
    xcb_atom_t property_;
    Published<X11XSettings> settings_{X11XSettings()};
    // A rewrite arrived and its read waits for the next turn.
    bool readPending_ = false;
    std::set<Problem> reported_;
    Cancellable propertySubscription_;
    X11SelectionOwnerWatch owner_;
    LifetimeToken<X11XSettingsWatch> lifetime_{this};
};

} // namespace korvane
