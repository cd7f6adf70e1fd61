#pragma once

namespace korvane {

// The user's display accommodations that change how the docks move.
class AccessibilityDisplay {
public:
    virtual ~AccessibilityDisplay() = default;
    // The user asked for less motion: views then change state at once instead of animating.
    virtual bool shouldReduceMotion() const = 0;
};

} // namespace korvane
