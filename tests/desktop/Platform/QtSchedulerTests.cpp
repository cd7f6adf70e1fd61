/*
 * Exercises QtScheduler on a running event loop: the order of posted and timed work, cancelling
 * through the returned handles, and what happens when either side is destroyed first. The
 * callbacks count or record into locals, and a later probe timer gives unwanted work time to show
 * itself before the counts are compared.
 */
#include "EventLoopWait.hpp"
#include "Platform/QtScheduler.hpp"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvane {
namespace {

using test::waitUntil;

TEST(QtScheduler, runsPostedWorkInOrderThenTimersAsTheyFallDueAndNothingCancelled) {
    QtScheduler scheduler;
    std::vector<std::string> events;
    auto late = scheduler.after(0.15, [&] { events.push_back("after 0.15"); });
    auto early = scheduler.after(0.05, [&] { events.push_back("after 0.05"); });
    // Due before both other timers, so without the cancel it would be recorded ahead of them.
    auto cancelled = scheduler.after(0.01, [&] { events.push_back("cancelled"); });
    cancelled.cancel();
    scheduler.post([&] { events.push_back("post 1"); });
    scheduler.post([&] { events.push_back("post 2"); });
    int ticks = 0;
    // Declared before the assignment so that the callback can capture it by reference and cancel
    // the very timer that is calling it.
    Cancellable repeating;
    // The repeating work stops itself from inside its own call.
    repeating = scheduler.every(0.02, [&] {
        if (++ticks == 3) {
            repeating.cancel();
        }
    });

    ASSERT_TRUE(waitUntil([&] { return events.size() == 4 && ticks == 3; }));
    EXPECT_EQ(events, (std::vector<std::string>{"post 1", "post 2", "after 0.05", "after 0.15"}));

    // Long enough for several more ticks, had the repeating work not stopped.
    bool probed = false;
    auto probe = scheduler.after(0.1, [&] { probed = true; });
    ASSERT_TRUE(waitUntil([&] { return probed; }));
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(events.size(), 4u);
}

TEST(QtScheduler, destroyingTheHandleStopsRepeatingWork) {
    QtScheduler scheduler;
    int ticks = 0;
    // Held by pointer so that the handle can be destroyed in the middle of the test, without any
    // call to cancel().
    auto repeating = std::make_unique<Cancellable>(scheduler.every(0.01, [&] { ++ticks; }));
    ASSERT_TRUE(waitUntil([&] { return ticks >= 1; }));
    repeating.reset();
    const int ticksWhenDestroyed = ticks;
    bool probed = false;
    // 0.08 seconds leaves room for about eight more periods of 0.01.
    auto probe = scheduler.after(0.08, [&] { probed = true; });
    ASSERT_TRUE(waitUntil([&] { return probed; }));
    EXPECT_EQ(ticks, ticksWhenDestroyed);
}

TEST(QtScheduler, workAndHandlesThatOutliveTheSchedulerAreHarmless) {
    bool ran = false;
    Cancellable pendingTimer;
    {
        QtScheduler scheduler;
        scheduler.post([&] { ran = true; });
        // Even a delay of 0 needs the event loop, which doesn't run inside this block, so both
        // pieces of work are still pending when the scheduler goes.
        pendingTimer = scheduler.after(0, [&] { ran = true; });
    }
    QCoreApplication::processEvents();
    // The handle outlives its scheduler here, and cancelling it then must still be harmless.
    pendingTimer.cancel();
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace korvane
