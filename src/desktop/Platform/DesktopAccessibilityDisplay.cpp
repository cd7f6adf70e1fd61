/*
 * Reads the setting afresh on each call and reduces motion only for an integer 0; a missing or
 * non-integer value counts as animations on.
 */
#include "Platform/DesktopAccessibilityDisplay.hpp"

#include "X11/X11XSettingsWatch.hpp"

namespace korvane {

bool DesktopAccessibilityDisplay::shouldReduceMotion() const {
    if (settings_ == nullptr) {
        return false;
    }
    const auto* value = settings_->current().value("Gtk/EnableAnimations");
    const auto* enabled = value != nullptr ? std::get_if<std::int32_t>(value) : nullptr;
    return enabled != nullptr && *enabled == 0;
}

} // namespace korvane
