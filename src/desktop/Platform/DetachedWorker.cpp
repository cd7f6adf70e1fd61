#include "Platform/DetachedWorker.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace korvane {

// Shared by the worker and its thread, so that a thread left running keeps what it touches.
struct DetachedWorker::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    // Set when the worker goes; from then on the loop, which may be gone too, is never touched.
    bool abandoned = false;
    Scheduler* loop = nullptr;

    void work(const std::shared_ptr<State>& self) {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return abandoned || !jobs.empty(); });
                if (abandoned) {
                    return;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            HandBack handBack = job();
            const std::lock_guard lock(mutex);
            if (abandoned) {
                return;
            }
            if (handBack) {
                // Checked again on the loop: the worker may go between this post and its turn.
                loop->post([self, handBack = std::move(handBack)] {
                    if (!self->abandoned) {
                        handBack();
                    }
                });
            }
        }
    }
};

DetachedWorker::DetachedWorker(Scheduler& loop) : state_(std::make_shared<State>()) {
    state_->loop = &loop;
    std::thread([state = state_] { state->work(state); }).detach();
}

DetachedWorker::~DetachedWorker() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->abandoned = true;
        state_->jobs.clear();
    }
    state_->wake.notify_one();
}

void DetachedWorker::run(Job job) {
    {
        const std::lock_guard lock(state_->mutex);
        state_->jobs.push_back(std::move(job));
    }
    state_->wake.notify_one();
}

} // namespace korvane
