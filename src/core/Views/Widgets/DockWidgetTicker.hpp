#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Published.hpp"
#include "Foundation/Scheduler.hpp"

#include <cstdint>

namespace korvane {

// Publishes the time once per interval, on whole multiples of the interval counted from the
// reference date (2001-01-01T00:00:00Z): a 20-second ticker fires at seconds 0, 20 and 40 of every
// minute, so every clock in every dock changes its face at the same moment. Owned by one widget,
// started when it comes on screen and stopped when it leaves; no timer exists while stopped.
class DockWidgetTicker {
public:
    // The reference date in seconds since 1970.
    static constexpr double referenceDate = 978307200;

    explicit DockWidgetTicker(Scheduler& loop);
    DockWidgetTicker(const DockWidgetTicker&) = delete;
    DockWidgetTicker& operator=(const DockWidgetTicker&) = delete;

    // Starts, or restarts with a new interval, publishing `now` at once. An interval that is not
    // positive, or the one already running, changes nothing.
    void start(double interval);
    void invalidate();

    bool isRunning() const { return timer_.isActive(); }
    // The running timer's interval; 0 while stopped.
    double interval() const { return interval_; }

    // The time of the last tick or start. Every assignment is announced.
    Published<Date> now;
    // Timer fires since creation (starts do not count), for owners that act on ticks only.
    Published<std::uint64_t> fireCount{0};

    // The first whole multiple of `interval` after the reference date that lies strictly after
    // `date`, as an index of the multiple.
    static std::int64_t nextMultipleIndex(Date date, double interval);
    static Date multipleDate(std::int64_t index, double interval);

private:
    void scheduleFire(std::int64_t index);
    void fire(std::int64_t index);

    Scheduler& loop_;
    double interval_ = 0;
    Cancellable timer_;
    // Fires queued on the loop do nothing once the ticker has gone.
    LifetimeToken<DockWidgetTicker> lifetime_{this};
};

} // namespace korvane
