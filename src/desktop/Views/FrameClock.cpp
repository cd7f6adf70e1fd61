#include "Views/FrameClock.hpp"

#include <vector>

namespace korvane {

FrameClock& FrameClock::shared() {
    // Never destroyed: a timer destroyed after the application would be stopped on a loop that is gone.
    static FrameClock* const clock = new FrameClock;
    return *clock;
}

FrameClock::FrameClock() {
    timer_.setInterval(interval);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

void FrameClock::start(const QObject* owner, std::function<void()> step) {
    steps_[owner] = std::move(step);
    if (!timer_.isActive()) {
        timer_.start();
    }
}

void FrameClock::stop(const QObject* owner) {
    steps_.erase(owner);
    if (steps_.empty()) {
        timer_.stop();
    }
}

void FrameClock::tick() {
    // A step may stop its own animation or another's, or start one: each owner running when the
    // frame began steps once, unless it stopped before its turn.
    std::vector<const QObject*> owners;
    owners.reserve(steps_.size());
    for (const auto& [owner, step] : steps_) {
        owners.push_back(owner);
    }
    for (const QObject* owner : owners) {
        if (const auto found = steps_.find(owner); found != steps_.end()) {
            // Copied: the step may replace or stop itself while it runs.
            const std::function<void()> step = found->second;
            step();
        }
    }
}

} // namespace korvane
