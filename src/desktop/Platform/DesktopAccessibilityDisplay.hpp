#pragma once

#include "Platform/AccessibilityDisplay.hpp"

namespace korvane {

// Linux desktops offer no common reduce-motion setting that Qt reports, so motion is never
// reduced here and the docks animate as designed.
class DesktopAccessibilityDisplay : public AccessibilityDisplay {
public:
    bool shouldReduceMotion() const override { return false; }
};

} // namespace korvane
