/*
 * Measures the key window's overlap with each screen and keeps the largest.
 */
#include "Utilities/KeyWindowScreen.hpp"

namespace korvane {

std::optional<Screen> KeyWindowScreen::holding(const std::vector<Screen>& screens,
                                               const std::optional<Rect>& keyWindowFrame) {
    if (!keyWindowFrame) {
        return std::nullopt;
    }
    std::optional<Screen> best;
    double bestArea = 0;
    for (const Screen& screen : screens) {
        const Rect shared = screen.globalFrame().intersection(keyWindowFrame->standardized());
        const double area = shared.width() * shared.height();
        // Strictly greater, starting from 0: a screen sharing no area with the window is not
        // picked, so best can stay empty.
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

} // namespace korvane
