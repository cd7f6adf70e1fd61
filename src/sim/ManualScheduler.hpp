#pragma once

#include "Foundation/Scheduler.hpp"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace korvane {

// The main loop on virtual time. Nothing runs until the test says so: runPending() runs posted
// work, advance() moves both clocks and fires due timers in time order (ties in scheduling order),
// running posted work after each.
class ManualScheduler : public Scheduler {
public:
    // 2026-01-01T00:00:00Z: a fixed wall clock, so dates in tests are predictable.
    static constexpr double defaultStart = 1767225600;

    explicit ManualScheduler(Date start = Date(defaultStart));
    ManualScheduler(const ManualScheduler&) = delete;
    ManualScheduler& operator=(const ManualScheduler&) = delete;

    Date now() const override;
    double uptime() const override;
    void post(std::function<void()> work) override;
    [[nodiscard]] Cancellable after(double seconds, std::function<void()> work) override;
    [[nodiscard]] Cancellable every(double seconds, std::function<void()> work) override;

    void advance(double seconds);
    void runPending();
    // Moves the wall clock alone, as a user changing the time would.
    void setWallClock(Date date);
    std::size_t pendingTimerCount() const;

private:
    struct Timer {
        std::uint64_t id;
        double due;
        double interval; // 0 for a one-shot timer
        std::shared_ptr<std::function<void()>> work;
    };
    struct State {
        std::vector<Timer> timers;
        std::deque<std::function<void()>> posted;
        std::uint64_t nextId = 1;
    };

    Cancellable schedule(double delay, double interval, std::function<void()> work);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    double uptime_ = 0;
    double wallOffset_;
};

} // namespace korvane
