#include "EventLoopWait.hpp"
#include "Platform/DetachedWorker.hpp"
#include "Platform/QtScheduler.hpp"

#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace korvane {
namespace {

// Jobs run in order off the loop, and what each made is handed back on the loop, never inside run().
TEST(DetachedWorker, runsJobsInOrderAndHandsBackOnTheLoop) {
    QtScheduler loop;
    DetachedWorker worker(loop);
    std::vector<int> handedBack;
    for (int job = 0; job < 3; ++job) {
        worker.run([&handedBack, job]() -> DetachedWorker::HandBack {
            return [&handedBack, job] { handedBack.push_back(job); };
        });
    }
    EXPECT_TRUE(handedBack.empty());
    ASSERT_TRUE(test::waitUntil([&] { return handedBack.size() == 3; }));
    EXPECT_EQ(handedBack, (std::vector<int>{0, 1, 2}));
}

// Going while a job is held waits for nothing: the job ends alone later, and neither it nor the
// jobs after it hand anything back.
TEST(DetachedWorker, goingWhileAJobIsHeldWaitsForNothingAndHandsNothingBack) {
    QtScheduler loop;
    std::promise<void> release;
    std::promise<void> begun;
    auto token = std::make_shared<int>(0);
    bool handedBack = false;
    bool laterJobRan = false;
    {
        DetachedWorker worker(loop);
        worker.run([&, held = release.get_future().share(), token]() -> DetachedWorker::HandBack {
            begun.set_value();
            held.wait();
            return [&handedBack, token] { handedBack = true; };
        });
        worker.run([&]() -> DetachedWorker::HandBack {
            laterJobRan = true;
            return {};
        });
        begun.get_future().wait();
    }
    release.set_value();
    // Dropped once the job is done: a posted hand-back would hold the token until it ran.
    ASSERT_TRUE(test::waitUntil([&] { return token.use_count() == 1; }));
    EXPECT_FALSE(handedBack);
    EXPECT_FALSE(laterJobRan);
}

} // namespace
} // namespace korvane
