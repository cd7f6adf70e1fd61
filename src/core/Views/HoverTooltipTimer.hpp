#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/Scheduler.hpp"

#include <functional>

namespace korvane {

// When a hover tooltip shows: once the pointer has rested on what it names for `delay`, and at
// once while one shows already, so it follows the pointer from one icon to the next; it goes as
// the pointer leaves. Dock items and widget tiles both wait through it, so both wait alike.
class HoverTooltipTimer {
public:
    // Seconds the pointer must rest before a name shows.
    static constexpr double delay = 0.38;

    HoverTooltipTimer() = default;
    HoverTooltipTimer(const HoverTooltipTimer&) = delete;
    HoverTooltipTimer& operator=(const HoverTooltipTimer&) = delete;

    bool isShown() const { return shown_; }
    // When the tooltip last came or went.
    Date changedAt() const { return changedAt_; }

    // The pointer came onto, or moved over, what the tooltip names. While none shows the rest
    // starts again, and `show` runs once it has lasted `delay`; while one shows, `show` runs now.
    void pointerMoved(Scheduler& loop, std::function<void()> show);
    // The pointer left (or pressed, or the view went away): the wait ends and a shown tooltip
    // goes. True when one was shown.
    bool pointerLeft(Scheduler& loop);

private:
    Cancellable tooltipTask_;
    bool shown_ = false;
    Date changedAt_;
};

} // namespace korvane
