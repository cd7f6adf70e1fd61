#include "Platform/DesktopAccessibilityDisplay.hpp"

namespace korvane {

DesktopAccessibilityDisplay::DesktopAccessibilityDisplay(X11Connection* x)
    : settings_(x != nullptr ? std::make_unique<X11XSettingsWatch>(*x) : nullptr) {}

bool DesktopAccessibilityDisplay::shouldReduceMotion() const {
    if (!settings_) {
        return false;
    }
    const auto* value = settings_->settings().value("Gtk/EnableAnimations");
    const auto* enabled = value != nullptr ? std::get_if<std::int32_t>(value) : nullptr;
    return enabled != nullptr && *enabled == 0;
}

} // namespace korvane
