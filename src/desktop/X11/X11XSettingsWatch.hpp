#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Published.hpp"
#include "X11/X11SelectionOwnerWatch.hpp"
#include "X11/X11XSettings.hpp"

namespace korvane {

class X11Connection;

// The settings the desktop's XSETTINGS manager publishes now: read from the `_XSETTINGS_SETTINGS`
// property of the window that owns the screen's `_XSETTINGS_Sn` selection, again whenever the
// manager rewrites it, and taken from the new manager when another takes over. None where no
// manager runs. Every new read is announced, so a setting is followed while the desktop runs.
class X11XSettingsWatch {
public:
    explicit X11XSettingsWatch(X11Connection& x);
    X11XSettingsWatch(const X11XSettingsWatch&) = delete;
    X11XSettingsWatch& operator=(const X11XSettingsWatch&) = delete;

    Published<X11XSettings>& settings() { return settings_; }
    const X11XSettings& current() const { return settings_.get(); }

private:
    // Watches the new manager's window and reads its settings.
    void follow(xcb_window_t owner);
    void read(xcb_window_t owner);

    X11Connection& x_;
    xcb_atom_t property_;
    Published<X11XSettings> settings_{X11XSettings()};
    Cancellable propertySubscription_;
    X11SelectionOwnerWatch owner_;
};

} // namespace korvane
