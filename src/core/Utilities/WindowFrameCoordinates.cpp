#include "Utilities/WindowFrameCoordinates.hpp"

#include "Platform/Platform.hpp"

namespace korvane {
namespace {

// A window this close to the display's size in both directions may be a full-screen one; a
// smaller one is an ordinary window however it is placed.
constexpr double minimumSizeRatio = 0.9;
// The share of the display's area the window must overlap: full-screen windows fill it, while a
// large ordinary window pushed partly off screen does not.
constexpr double minimumAreaRatio = 0.85;

} // namespace

double WindowFrameCoordinates::primaryDisplayHeight(const Screens& screens) {
    // Not the main display: that is where the key window is, which moves between displays and is
    // none while no window is active.
    const auto all = screens.screens();
    return all.empty() ? 0 : all.front().frame.height();
}

double WindowFrameCoordinates::primaryDisplayHeight() {
    return primaryDisplayHeight(Platform::current().screens());
}

Rect WindowFrameCoordinates::appKitFrame(const Rect& cgWindowBounds) {
    const Rect r = cgWindowBounds.standardized();
    return {r.minX(), primaryDisplayHeight() - r.maxY(), r.width(), r.height()};
}

bool WindowFrameCoordinates::frameCoversDisplay(const Rect& frame, const Rect& screenFrame) {
    // A display this small cannot be measured against.
    if (!(screenFrame.width() > 1 && screenFrame.height() > 1)) {
        return false;
    }
    if (frame.width() < minimumSizeRatio * screenFrame.width() ||
        frame.height() < minimumSizeRatio * screenFrame.height()) {
        return false;
    }
    const Rect overlap = frame.intersection(screenFrame);
    if (overlap.isEmpty()) {
        return false;
    }
    const double ratio = (overlap.width() * overlap.height()) / (screenFrame.width() * screenFrame.height());
    return ratio >= minimumAreaRatio;
}

} // namespace korvane
