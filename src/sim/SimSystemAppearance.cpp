/*
 * Reads the public colour fields on each call, so a test's assignment shows at the next read.
 */
#include "SimSystemAppearance.hpp"

namespace korvane {

Color SimSystemAppearance::windowBackgroundColor() const {
    return windowBackground;
}

Color SimSystemAppearance::controlAccentColor() const {
    return controlAccent;
}

Color SimSystemAppearance::labelColor() const {
    return label;
}

} // namespace korvane
