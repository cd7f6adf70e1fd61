/*
 * Turns clock seconds into an angle: 2.25 seconds gives 90 degrees.
 */
#include "Utilities/ProgressSpinner.hpp"

#include <cmath>

namespace korvane {

double ProgressSpinner::angle(double uptime) {
    const double turns = uptime / secondsPerTurn;
    return (turns - std::floor(turns)) * 360;
}

} // namespace korvane
