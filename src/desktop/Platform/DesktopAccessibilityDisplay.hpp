#pragma once

#include "Platform/AccessibilityDisplay.hpp"
#include "X11/X11XSettingsWatch.hpp"

#include <memory>

namespace korvane {

class X11Connection;

// Reduce motion is the GTK desktops' "animations off", which their settings manager publishes to
// every X client as `Gtk/EnableAnimations` 0; it is followed while the desktop runs. Without an X
// server or a settings manager, or when the manager does not publish it, motion is never reduced.
class DesktopAccessibilityDisplay : public AccessibilityDisplay {
public:
    explicit DesktopAccessibilityDisplay(X11Connection* x);

    bool shouldReduceMotion() const override;

private:
    std::unique_ptr<X11XSettingsWatch> settings_;
};

} // namespace korvane
