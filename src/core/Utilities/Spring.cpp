#include "Utilities/Spring.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvane {
namespace {

// Share of the distance under which a spring counts as settled: far below a pixel for any move a
// dock makes.
constexpr double settledShare = 1e-4;

// How far from the target the spring may still be after `t` seconds: the envelope of its motion.
double envelope(const Spring& spring, double t) {
    const double omega = 2 * std::numbers::pi / std::max(spring.response, 1e-6);
    const double zeta = std::clamp(spring.dampingFraction, 0.0, 1.0);
    if (zeta >= 1) {
        return (1 + omega * t) * std::exp(-omega * t);
    }
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return std::exp(-zeta * omega * t) * std::sqrt(1 + (zeta * omega / damped) * (zeta * omega / damped));
}

} // namespace

double Spring::value(double from, double to, double t) const {
    if (t <= 0) {
        return from;
    }
    const double omega = 2 * std::numbers::pi / std::max(response, 1e-6);
    const double zeta = std::clamp(dampingFraction, 0.0, 1.0);
    double share; // of the distance still to go, signed
    if (zeta >= 1) {
        share = (1 + omega * t) * std::exp(-omega * t);
    } else {
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        share = std::exp(-zeta * omega * t) *
                (std::cos(damped * t) + (zeta * omega / damped) * std::sin(damped * t));
    }
    return to + (from - to) * share;
}

bool Spring::isSettled(double from, double to, double t) const {
    return from == to || envelope(*this, t) < settledShare;
}

double EaseOut::progress(double t) const {
    if (duration <= 0 || t >= duration) {
        return 1;
    }
    if (t <= 0) {
        return 0;
    }
    const double x = 1 - t / duration;
    return 1 - x * x * x;
}

} // namespace korvane
