#pragma once

#include "Utilities/Spring.hpp"

namespace korvane {

// A number that eases out toward a target when it changes, as a highlight fades in or out. Time is
// the caller's continuous clock in seconds; a new target mid-way starts from the value shown then,
// so a quick in-and-out never jumps.
class EasedValue {
public:
    explicit EasedValue(double value = 0) : from_(value), to_(value) {}

    // Moves toward `target` from now on; a zero duration (reduce motion) jumps there at once.
    void setTarget(double target, double now, EaseOut ease);
    double value(double now) const;
    double target() const { return to_; }
    // Whether the value still changes after `now`: the widget keeps stepping frames until it stops.
    bool isMoving(double now) const;

private:
    double from_;
    double to_;
    double start_ = 0;
    EaseOut ease_{0};
};

} // namespace korvane
