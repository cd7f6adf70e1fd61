#include "Utilities/MenuBarClearance.hpp"

namespace korvane {
namespace {

// Points: a band, gap or frame of a point or less is rounding left over, not a menu bar or notch.
constexpr double significantLength = 1;
// Points the notch is widened on each side: a button touching its edge is already cut off.
constexpr double notchWidening = 4;

} // namespace

Rect MenuBarClearance::menuBarBand(const Rect& screenFrame, const Rect& visibleFrame) {
    const double height = screenFrame.maxY() - visibleFrame.maxY();
    if (!(height > significantLength)) {
        return {};
    }
    return {screenFrame.minX(), visibleFrame.maxY(), screenFrame.width(), height};
}

bool MenuBarClearance::animationCrossesMenuBar(const Rect& from, const Rect& to, const Rect& band) {
    return band.width() > significantLength && band.height() > significantLength &&
           from.unionWith(to).intersects(band);
}

Rect MenuBarClearance::notchRect(const Rect& auxiliaryTopLeft, const Rect& auxiliaryTopRight) {
    const Rect& l = auxiliaryTopLeft;
    const Rect& r = auxiliaryTopRight;
    const double gap = r.minX() - l.maxX();
    if (!(l.width() > significantLength && r.width() > significantLength && gap > significantLength)) {
        return {};
    }
    const double bottom = std::min(l.minY(), r.minY());
    const double top = std::max(l.maxY(), r.maxY());
    return {l.maxX(), bottom, gap, top - bottom};
}

bool MenuBarClearance::statusItemShouldYield(const Rect& buttonFrame, const Rect& notch) {
    if (!(buttonFrame.width() > significantLength && buttonFrame.height() > significantLength &&
          notch.width() > significantLength)) {
        return false;
    }
    const Rect widened(notch.minX() - notchWidening, notch.minY(), notch.width() + 2 * notchWidening,
                       notch.height());
    return buttonFrame.intersects(widened);
}

} // namespace korvane
