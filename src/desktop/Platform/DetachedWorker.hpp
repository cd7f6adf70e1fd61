#pragma once

#include "Foundation/Scheduler.hpp"

#include <functional>
#include <memory>

namespace korvane {

// One thread of its own that runs jobs in order away from the main loop and hands what each job
// made back on the loop. A job may read files that other programs choose, on file systems whose
// reads may never answer, so nothing ever waits for the thread: destroyed while a job is under
// way, the worker leaves that job to finish alone, drops the jobs not yet begun, and hands nothing
// back from then on. A thread left so ends by itself once its job is done, and the process may end
// before that.
class DetachedWorker {
public:
    // What runs on the loop once a job is done.
    using HandBack = std::function<void()>;
    // Runs on the worker thread and touches nothing but what it holds itself.
    using Job = std::function<HandBack()>;

    // `loop` must outlive this object.
    explicit DetachedWorker(Scheduler& loop);
    DetachedWorker(const DetachedWorker&) = delete;
    DetachedWorker& operator=(const DetachedWorker&) = delete;
    ~DetachedWorker();

    // Runs `job` after those given before it; what it returns runs on the loop, unless this worker
    // is gone by then. An empty hand-back is not posted.
    void run(Job job);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace korvane
