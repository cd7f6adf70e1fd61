/*
 * Computes the eased number on demand from its last change, with no per-frame state.
 */
#include "Utilities/EasedValue.hpp"

namespace korvane {

void EasedValue::setTarget(double target, double now, EaseOut ease) {
    if (target == to_) {
        return;
    }
    // Read before the fields below change, as value() depends on them.
    from_ = value(now);
    to_ = target;
    start_ = now;
    ease_ = ease;
}

double EasedValue::value(double now) const {
    return from_ + (to_ - from_) * ease_.progress(now - start_);
}

bool EasedValue::isMoving(double now) const {
    return from_ != to_ && !ease_.isFinished(now - start_);
}

} // namespace korvane
