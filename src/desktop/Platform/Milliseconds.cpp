/*
 * Converts seconds to int milliseconds for Qt.
 */
#include "Platform/Milliseconds.hpp"

#include <climits>
#include <cmath>

namespace korvane {

int toQtMilliseconds(double seconds) {
    const double milliseconds = std::round(seconds * 1000);
    // Negated so that NaN, which fails every comparison, gives 0 too.
    if (!(milliseconds > 0)) {
        return 0;
    }
    return milliseconds >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(milliseconds);
}

} // namespace korvane
