#include "Views/DockLaunchBounce.hpp"

#include "Platform/Platform.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace korvane {
namespace {

// The curve: three hops in the first second (|sin 3πt|), each lower than the one before.
constexpr double decay = 3.4;
constexpr double hopsPerSecond = 3;
// Seconds after which the curve stays where it is.
constexpr double curveEnd = 1;

std::optional<Date>& storedStart() {
    static std::optional<Date> start;
    return start;
}

} // namespace

Size DockLaunchBounce::offset(Date at) const {
    if (!active) {
        return {};
    }
    const double t = std::min(at.timeIntervalSince(DockLaunchBounceClock::start()), curveEnd);
    const double a = travel * std::exp(-decay * t) * std::abs(std::sin(hopsPerSecond * std::numbers::pi * t));
    switch (edge) {
    case DockEdge::top:
        return {0, a};
    case DockEdge::left:
        return {a, 0};
    case DockEdge::bottom:
        return {0, -a};
    case DockEdge::right:
        return {-a, 0};
    }
    return {};
}

Date DockLaunchBounceClock::start() {
    auto& start = storedStart();
    if (!start) {
        start = Platform::current().scheduler().now();
    }
    return *start;
}

void DockLaunchBounceClock::setStart(Date start) {
    storedStart() = start;
}

} // namespace korvane
