#include "EventLoopWait.hpp"
#include "Views/FrameClock.hpp"

#include <QObject>
#include <gtest/gtest.h>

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

} // namespace
} // namespace korvane
