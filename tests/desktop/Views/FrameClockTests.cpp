#include "EventLoopWait.hpp"
#include "Views/FrameClock.hpp"

#include <QObject>
#include <gtest/gtest.h>
#include <vector>

namespace korvane {
namespace {

using test::waitUntil;

// Animations step together on one beat; one that stops, itself or another's, steps no more, and the
// beat stops with the last of them.
TEST(FrameClock, stepsEveryRunningAnimationUntilItStopsAndGoesIdleWithTheLast) {
    FrameClock& clock = FrameClock::shared();
    QObject stopsItself;
    QObject stoppedByOther;
    QObject stopsOther;
    int selfSteps = 0;
    int otherSteps = 0;
    int stopperSteps = 0;
    clock.start(&stopsItself, [&] {
        if (++selfSteps == 2) {
            clock.stop(&stopsItself);
        }
    });
    clock.start(&stoppedByOther, [&] { ++otherSteps; });
    clock.start(&stopsOther, [&] {
        ++stopperSteps;
        clock.stop(&stoppedByOther);
        if (stopperSteps == 4) {
            clock.stop(&stopsOther);
        }
    });
    ASSERT_TRUE(waitUntil([&] { return !clock.isRunning(&stopsOther); }));
    EXPECT_EQ(selfSteps, 2);
    EXPECT_LE(otherSteps, 1) << "stopped in the first frame, before or after its own step";
    EXPECT_FALSE(clock.isRunning(&stopsItself));
    EXPECT_FALSE(clock.isRunning(&stoppedByOther));

    // Started again, an animation steps again.
    int again = 0;
    clock.start(&stopsItself, [&] {
        ++again;
        clock.stop(&stopsItself);
    });
    ASSERT_TRUE(waitUntil([&] { return again == 1; }));
    EXPECT_FALSE(clock.isRunning(&stopsItself));
}

// A slow animation steps at every third frame of a fast one, on the same frames, and keeps that
// pace alone.
TEST(FrameClock, anAnimationAtAThirdOfThePaceStepsOnEveryThirdFrameOfTheFullOne) {
    FrameClock& clock = FrameClock::shared();
    QObject fast;
    QObject slow;
    std::vector<int> slowAtFastSteps;
    int fastSteps = 0;
    clock.start(
        &slow, [&] { slowAtFastSteps.push_back(fastSteps); }, FrameClock::Pace::everyThirdFrame);
    clock.start(&fast, [&] {
        if (++fastSteps == 15) {
            clock.stop(&fast);
        }
    });
    ASSERT_TRUE(waitUntil([&] { return !clock.isRunning(&fast); }));
    EXPECT_EQ(clock.pace(&slow), FrameClock::Pace::everyThirdFrame);
    ASSERT_GE(slowAtFastSteps.size(), 4u);
    ASSERT_LE(slowAtFastSteps.size(), 6u);
    for (std::size_t i = 1; i < slowAtFastSteps.size(); ++i) {
        EXPECT_EQ(slowAtFastSteps[i] - slowAtFastSteps[i - 1], 3) << "at step " << i;
    }

    // Alone, it goes on stepping.
    const std::size_t steps = slowAtFastSteps.size();
    ASSERT_TRUE(waitUntil([&] { return slowAtFastSteps.size() >= steps + 3; }));
    clock.stop(&slow);
    EXPECT_FALSE(clock.isRunning(&slow));
}

} // namespace
} // namespace korvane
