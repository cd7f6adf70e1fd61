#include "Views/HoverTooltipTimer.hpp"

#include <utility>

namespace korvane {

void HoverTooltipTimer::pointerMoved(Scheduler& loop, std::function<void()> show) {
    if (shown_) {
        show();
        return;
    }
    // The wait is owned here, so it ends with the timer and never runs for a view that has gone.
    tooltipTask_ = loop.after(delay, [this, &loop, show = std::move(show)] {
        shown_ = true;
        changedAt_ = loop.now();
        show();
    });
}

bool HoverTooltipTimer::pointerLeft(Scheduler& loop) {
    tooltipTask_.cancel();
    if (!shown_) {
        return false;
    }
    shown_ = false;
    changedAt_ = loop.now();
    return true;
}

} // namespace korvane
