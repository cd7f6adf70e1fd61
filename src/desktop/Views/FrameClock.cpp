#include "Views/FrameClock.hpp"

#include <algorithm>
#include <vector>

namespace korvane {
namespace {

// How many frames of the full pace one step at `pace` takes.
long long framesPerStep(FrameClock::Pace pace) {
    return pace == FrameClock::Pace::everyFrame ? 1 : 3;
}

} // namespace

FrameClock& FrameClock::shared() {
    // Never destroyed: a timer destroyed after the application would be stopped on a loop that is gone.
    static FrameClock* const clock = new FrameClock;
    return *clock;
}

FrameClock::FrameClock() {
    timer_.setInterval(interval);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

void FrameClock::start(const QObject* owner, std::function<void()> step, Pace pace) {
    steps_[owner] = {std::move(step), pace};
    followPaces();
}

void FrameClock::stop(const QObject* owner) {
    steps_.erase(owner);
    followPaces();
}

FrameClock::Pace FrameClock::pace(const QObject* owner) const {
    const auto found = steps_.find(owner);
    return found == steps_.end() ? Pace::everyFrame : found->second.pace;
}

void FrameClock::followPaces() {
    if (steps_.empty()) {
        timer_.stop();
        return;
    }
    const bool everyFrame = std::any_of(steps_.begin(), steps_.end(), [](const auto& entry) {
        return entry.second.pace == Pace::everyFrame;
    });
    // Beating slower, the clock falls on the frames that slower animations step at.
    const long long frames = framesPerStep(everyFrame ? Pace::everyFrame : Pace::everyThirdFrame);
    const int beat = static_cast<int>(frames) * interval;
    frame_ += (frames - frame_ % frames) % frames;
    if (timer_.interval() != beat) {
        timer_.setInterval(beat); // restarts an active timer from now
    }
    if (!timer_.isActive()) {
        timer_.start();
    }
}

void FrameClock::tick() {
    frame_ += timer_.interval() / interval;
    // A step may stop its own animation or another's, or start one: each owner running when the
    // frame began steps once at its pace, unless it stopped before its turn.
    std::vector<const QObject*> owners;
    owners.reserve(steps_.size());
    for (const auto& [owner, step] : steps_) {
        owners.push_back(owner);
    }
    for (const QObject* owner : owners) {
        const auto found = steps_.find(owner);
        if (found == steps_.end() || frame_ % framesPerStep(found->second.pace) != 0) {
            continue;
        }
        // Copied: the step may replace or stop itself while it runs.
        const std::function<void()> step = found->second.step;
        step();
    }
}

} // namespace korvane
