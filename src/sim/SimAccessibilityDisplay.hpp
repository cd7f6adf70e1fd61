#pragma once

#include "Platform/AccessibilityDisplay.hpp"

namespace korvane {

// Reduce motion starts off, as on a new account; tests switch it on by assignment.
class SimAccessibilityDisplay : public AccessibilityDisplay {
public:
    bool shouldReduceMotion() const override { return reduceMotion; }

    bool reduceMotion = false;
};

} // namespace korvane
