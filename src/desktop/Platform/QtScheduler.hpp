#pragma once

#include "Foundation/Scheduler.hpp"

#include <memory>

class QObject;

namespace korvane {

// The main loop is Qt's event loop: posted work is a queued invocation, delays and repeating work
// are QTimers. Create and use it on the main thread. Work still pending when the scheduler goes
// away never runs, and a handle that outlives the scheduler cancels nothing, safely.
class QtScheduler : public Scheduler {
public:
    QtScheduler();
    QtScheduler(const QtScheduler&) = delete;
    QtScheduler& operator=(const QtScheduler&) = delete;
    ~QtScheduler() override;

    Date now() const override;
    double uptime() const override;
    void post(std::function<void()> work) override;
    [[nodiscard]] Cancellable after(double seconds, std::function<void()> work) override;
    [[nodiscard]] Cancellable every(double seconds, std::function<void()> work) override;

private:
    Cancellable schedule(int milliseconds, bool repeats, std::function<void()> work);

    // Parent of every timer and receiver of posted work; deleting it drops all of them.
    std::unique_ptr<QObject> context_;
};

} // namespace korvane
