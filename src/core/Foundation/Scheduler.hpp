#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Date.hpp"

#include <functional>

namespace korvane {

// The one main loop. Everything of ours runs on it: posted work, delays and repeating timers.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Wall-clock time.
    virtual Date now() const = 0;
    // Seconds on a clock that only moves forward (not affected by wall-clock changes).
    virtual double uptime() const = 0;
    // Runs `work` on a later turn of the loop, in posting order.
    virtual void post(std::function<void()> work) = 0;
    // Runs `work` once after `seconds`; destroying or cancelling the handle stops it.
    [[nodiscard]] virtual Cancellable after(double seconds, std::function<void()> work) = 0;
    // Runs `work` every `seconds` until the handle is cancelled or destroyed.
    [[nodiscard]] virtual Cancellable every(double seconds, std::function<void()> work) = 0;
};

} // namespace korvane
