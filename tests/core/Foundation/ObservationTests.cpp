/*
 * Checks that callbacks arrive in order and stop once their handle is cancelled or destroyed.
 * Published calls its handlers inside the assignment unless it is given a scheduler, and
 * NotificationCenter calls those registered under the posted name. ManualScheduler supplies the
 * loop and a virtual clock: posted work waits for runPending or advance, and timers fire as
 * advance moves the time.
 */
#include "Foundation/NotificationCenter.hpp"
#include "Foundation/Published.hpp"
#include "ManualScheduler.hpp"

#include <gtest/gtest.h>

using namespace korvane;

TEST(Published, HandsTheCurrentValueFirstAndAnnouncesEveryAssignment) {
    Published<int> value(1);
    std::vector<int> seen;
    auto handle = value.sink([&](const int& v) { seen.push_back(v); });
    value = 1; // equal values are announced too
    value = 2;
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 2}));
}

TEST(Published, CancelledOrDestroyedHandlesNeverFire) {
    Published<int> value(0);
    int calls = 0;
    auto kept = value.sink([&](const int&) { ++calls; });
    {
        // Its first delivery adds 100 and the end of the scope destroys the handle, so with the 1
        // from kept the total is still 101 after the assignment of 5.
        auto dropped = value.sink([&](const int&) { calls += 100; });
    }
    kept.cancel();
    value = 5;
    EXPECT_EQ(calls, 101); // only the two initial deliveries
}

TEST(Published, HandlersMayCancelThemselvesOrOthersDuringDelivery) {
    Published<int> value(0);
    Cancellable first;
    Cancellable second;
    std::vector<std::string> seen;
    first = value.sink([&](const int& v) {
        seen.push_back("first " + std::to_string(v));
        // The delivery of 0 comes while second is still empty, so the handler waits for 1. Its
        // cancel then lands in the middle of a delivery, and second must not see that 1.
        if (v == 1) {
            second.cancel();
        }
    });
    second = value.sink([&](const int& v) { seen.push_back("second " + std::to_string(v)); });
    value = 1;
    value = 2;
    EXPECT_EQ(seen, (std::vector<std::string>{"first 0", "second 0", "first 1", "first 2"}));
}

TEST(Published, MainLoopDeliveryIsPostedAndDroppedOnceCancelled) {
    ManualScheduler loop;
    Published<int> value(1);
    std::vector<int> seen;
    auto handle = value.sink(loop, [&](const int& v) { seen.push_back(v); });
    value = 2;
    EXPECT_TRUE(seen.empty()); // nothing inside the assignment
    loop.runPending();
    // Each posting carries its own value: 1 still arrives although the value was already 2 when
    // the loop ran.
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));

    value = 3;
    handle.cancel(); // the queued 3 must not arrive
    loop.runPending();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(Published, ChangesOnlySubscriptionSkipsTheCurrentValueAndRepeats) {
    Published<bool> value(true);
    std::vector<bool> seen;
    auto handle = value.sinkChanges([&](const bool& v) { seen.push_back(v); });
    value = true;
    value = false;
    value = false;
    EXPECT_EQ(seen, (std::vector<bool>{false})); // inside the assignment
    value = true;
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST(Published, HandleMayOutliveTheValue) {
    Cancellable handle;
    {
        Published<int> value(0);
        // The handle outlives the scope that destroys the value, so the cancel below must cope
        // with a publisher that is gone.
        handle = value.sink([](const int&) {});
    }
    handle.cancel();
    SUCCEED();
}

TEST(NotificationCenter, DeliversByNameUntilTheTokenGoes) {
    NotificationCenter center;
    int permission = 0;
    int other = 0;
    auto token = center.addObserver("accessibilityPermissionChanged", [&] { ++permission; });
    auto otherToken = center.addObserver("menuBarIconPreferenceChanged", [&] { ++other; });
    center.post("accessibilityPermissionChanged");
    token.cancel();
    center.post("accessibilityPermissionChanged");
    EXPECT_EQ(permission, 1);
    EXPECT_EQ(other, 0);
    // The entry is removed, not just silenced.
    EXPECT_EQ(center.observerCount("accessibilityPermissionChanged"), 0u);
}

TEST(ManualScheduler, TimersFireInTimeOrderAsVirtualTimeAdvances) {
    ManualScheduler loop;
    std::vector<std::string> fired;
    auto late = loop.after(2.0, [&] { fired.push_back("after 2.0 @" + std::to_string(loop.uptime())); });
    auto tick = loop.every(0.75, [&] { fired.push_back("every @" + std::to_string(loop.uptime())); });
    auto early = loop.after(0.5, [&] {
        fired.push_back("after 0.5");
        loop.post([&] { fired.push_back("posted by 0.5"); });
    });
    // Due at 1.5 together with the second turn of the repeating timer, which goes first because
    // that timer was created earlier.
    auto tie = loop.after(1.5, [&] { fired.push_back("after 1.5 (scheduled after every)"); });

    loop.advance(1.0);
    // The end time is included, so the repeating timer's third turn fires at 2.25. Callbacks that
    // record uptime see their own due time, not the end of the advance.
    loop.advance(1.25);
    EXPECT_EQ(fired, (std::vector<std::string>{
                         "after 0.5", "posted by 0.5", "every @0.750000",
                         "every @1.500000", // scheduled before the tie at 1.5, so it runs first
                         "after 1.5 (scheduled after every)", "after 2.0 @2.000000", "every @2.250000"}));
    EXPECT_DOUBLE_EQ(loop.uptime(), 2.25);
    EXPECT_EQ(loop.now(), Date(ManualScheduler::defaultStart + 2.25));
}

TEST(ManualScheduler, CancelledAndDestroyedTimersNeverFire) {
    ManualScheduler loop;
    int fired = 0;
    auto cancelled = loop.after(1, [&] { ++fired; });
    cancelled.cancel();
    {
        auto dropped = loop.every(1, [&] { ++fired; });
    }
    Cancellable selfStopping;
    // The handle is declared first so that the callback can capture it. Cancelling during the
    // first run, at 1, must keep the timer from being armed again for the rest of the ten seconds.
    selfStopping = loop.every(1, [&] {
        ++fired;
        selfStopping.cancel();
    });
    loop.advance(10);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
}
