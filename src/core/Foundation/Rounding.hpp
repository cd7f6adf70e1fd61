#pragma once

#include <cmath>

namespace korvane {

// The whole number nearest to x, halves rounded away from zero (17.5 gives 18, -2.5 gives -3).
// Every length, radius and colour byte that is rounded to a whole number goes through it.
inline double nearest(double x) {
    return std::round(x);
}

} // namespace korvane
