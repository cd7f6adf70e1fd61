#pragma once

#include "Services/AccessibilityPermissionMonitor.hpp"

namespace korvane {

// The wizard's Accessibility page: it follows the monitor's state and asks through it.
struct AccessibilityStep {
    AccessibilityPermissionMonitor& accessibilityMonitor;
};

} // namespace korvane
