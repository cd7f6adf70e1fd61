#include "Views/Widgets/DockWidgetTicker.hpp"

#include <cmath>

namespace korvane {

DockWidgetTicker::DockWidgetTicker(Scheduler& loop) : now(loop.now()), loop_(loop) {}

std::int64_t DockWidgetTicker::nextMultipleIndex(Date date, double interval) {
    const double t = date.timeIntervalSince1970() - referenceDate;
    auto index = static_cast<std::int64_t>(std::floor(t / interval)) + 1;
    // The division may land one multiple off for intervals such as 1.6 that have no exact binary
    // form; the multiple must lie strictly after t and its predecessor must not.
    while (static_cast<double>(index) * interval <= t) {
        ++index;
    }
    while (static_cast<double>(index - 1) * interval > t) {
        --index;
    }
    return index;
}

Date DockWidgetTicker::multipleDate(std::int64_t index, double interval) {
    return Date(referenceDate + static_cast<double>(index) * interval);
}

void DockWidgetTicker::start(double interval) {
    if (!(interval > 0)) {
        return;
    }
    if (isRunning() && interval == interval_) {
        return;
    }
    invalidate();
    interval_ = interval;
    now = loop_.now();
    scheduleFire(nextMultipleIndex(loop_.now(), interval));
}

void DockWidgetTicker::invalidate() {
    timer_.cancel();
    interval_ = 0;
}

void DockWidgetTicker::scheduleFire(std::int64_t index) {
    // One timer per fire, each aimed at its own multiple: a repeating timer would drift from the
    // multiples with the loop's timer granularity and with changes of the wall clock.
    const double delay = multipleDate(index, interval_).timeIntervalSince(loop_.now());
    timer_ = loop_.after(delay, lifetime_.guard([index](DockWidgetTicker& ticker) { ticker.fire(index); }));
}

void DockWidgetTicker::fire(std::int64_t index) {
    // The next multiple after the present: when the loop woke late (a sleeping machine, a wall
    // clock set forward) missed ticks are not made up, and a wall clock set back is followed. A
    // timer that fired a little early still moves on, never ticking twice for one multiple.
    std::int64_t next = nextMultipleIndex(loop_.now(), interval_);
    if (next == index) {
        next = index + 1;
    }
    scheduleFire(next);
    loop_.post(lifetime_.guard([](DockWidgetTicker& ticker) {
        ticker.now = ticker.loop_.now();
        ticker.fireCount = *ticker.fireCount + 1;
    }));
}

} // namespace korvane
