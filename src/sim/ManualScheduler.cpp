/*
 * Keeps virtual time in one counter, uptime_, which advance() moves; the wall clock is that
 * counter plus an offset. Posted work waits in a queue and timers in an unsorted list, both in a
 * State that cancellation handles reach through a weak pointer. advance() drains the queue, then
 * fires the earliest due timer and drains again, until no timer is due by its target.
 */
#include "ManualScheduler.hpp"

#include <algorithm>
#include <stdexcept>

namespace korvane {

ManualScheduler::ManualScheduler(Date start) : wallOffset_(start.timeIntervalSince1970()) {}

Date ManualScheduler::now() const {
    return Date(wallOffset_ + uptime_);
}

double ManualScheduler::uptime() const {
    return uptime_;
}

void ManualScheduler::post(std::function<void()> work) {
    state_->posted.push_back(std::move(work));
}

Cancellable ManualScheduler::after(double seconds, std::function<void()> work) {
    return schedule(std::max(0.0, seconds), 0, std::move(work));
}

Cancellable ManualScheduler::every(double seconds, std::function<void()> work) {
    if (seconds <= 0) {
        throw std::invalid_argument("A repeating timer needs a positive interval.");
    }
    return schedule(seconds, seconds, std::move(work));
}

Cancellable ManualScheduler::schedule(double delay, double interval, std::function<void()> work) {
    const std::uint64_t id = state_->nextId++;
    state_->timers.push_back(
        {id, uptime_ + delay, interval, std::make_shared<std::function<void()>>(std::move(work))});
    // A handle may outlive the scheduler; cancelling then does nothing, and neither does
    // cancelling a one-shot timer that has fired.
    std::weak_ptr<State> weak = state_;
    return Cancellable([weak, id] {
        if (auto state = weak.lock()) {
            std::erase_if(state->timers, [id](const Timer& t) { return t.id == id; });
        }
    });
}

void ManualScheduler::runPending() {
    // Work that keeps posting itself forever would hang a test; fail loudly instead.
    constexpr int limit = 1'000'000;
    for (int i = 0; !state_->posted.empty(); ++i) {
        if (i == limit) {
            throw std::logic_error("Posted work keeps posting more work.");
        }
        // Taken off the queue before it runs, since the work may itself post more, which this same
        // loop then runs.
        auto work = std::move(state_->posted.front());
        state_->posted.pop_front();
        work();
    }
}

void ManualScheduler::advance(double seconds) {
    const double target = uptime_ + std::max(0.0, seconds);
    runPending();
    while (true) {
        auto& timers = state_->timers;
        auto next = std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) {
            return a.due < b.due || (a.due == b.due && a.id < b.id);
        });
        if (next == timers.end() || next->due > target) {
            break;
        }
        uptime_ = std::max(uptime_, next->due);
        // Shares ownership of the function, as the running work may cancel its timer or add others
        // that reallocate the vector.
        auto work = next->work;
        if (next->interval > 0) {
            // Moved on before the work runs, so the list is already consistent when the work
            // changes it. From uptime 0, every(10) and advance(25) fire at 10 and 20 and leave the
            // timer due at 30.
            next->due += next->interval;
        } else {
            timers.erase(next);
        }
        (*work)();
        runPending();
    }
    uptime_ = target;
}

void ManualScheduler::setWallClock(Date date) {
    // At uptime 30, setting the clock to 1000 stores 970, so now() answers 1000 while timer due
    // times stay put.
    wallOffset_ = date.timeIntervalSince1970() - uptime_;
}

std::size_t ManualScheduler::pendingTimerCount() const {
    return state_->timers.size();
}

} // namespace korvane
