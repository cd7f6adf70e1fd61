#pragma once

#include "Platform/AccessibilityDisplay.hpp"

namespace korvane {

class X11XSettingsWatch;

// Reduce motion is the GTK desktops' "animations off", which their settings manager publishes to
// every X client as `Gtk/EnableAnimations` 0; it is followed while the desktop runs. Without an X
// server or a settings manager, or when the manager does not publish it, motion is never reduced.
class DesktopAccessibilityDisplay : public AccessibilityDisplay {
public:
    // `settings` is nullptr without an X server.
    explicit DesktopAccessibilityDisplay(const X11XSettingsWatch* settings) : settings_(settings) {}

    bool shouldReduceMotion() const override;

private:
    const X11XSettingsWatch* settings_;
};

} // namespace korvane
