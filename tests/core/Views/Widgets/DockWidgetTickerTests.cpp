/*
 * Checks the timer behind the widgets, which publishes the current time at once when started and
 * then on whole multiples of its interval, counted from a reference date instead of from the
 * start. The tests advance a simulated loop and compare the published times, given in seconds
 * after the simulated start. They also cover the ways a ticker is left alone, restarted, stopped
 * or destroyed, and a wall clock that jumps. The number of pending timers shows that at most one
 * is alive per ticker and none remains after a stop.
 */
#include "SimulatedMac.hpp"
#include "Views/Widgets/DockWidgetTicker.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace korvane;

namespace {

// Seconds since the reference date of the simulated Mac's start (2026-01-01T00:00:00Z), a whole
// multiple of 20 and of 1.6.
constexpr double startSinceReference = ManualScheduler::defaultStart - DockWidgetTicker::referenceDate;

class DockWidgetTickerTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    DockWidgetTicker ticker{mac.loop()};
    std::vector<double> published; // seconds after the start
    // Subscribing calls the closure immediately, so published must be declared above and already
    // exist. It also outlives the subscription, as members are destroyed in reverse order.
    Cancellable subscription = ticker.now.sink([this](Date date) {
        published.push_back(date.timeIntervalSince1970() - ManualScheduler::defaultStart);
    });

    // Drops the value delivered on subscribing, so each test sees only what its own calls publish.
    void SetUp() override { published.clear(); }
};

TEST_F(DockWidgetTickerTest, TicksFallOnWholeMultiplesOfTheInterval) {
    struct Case {
        double startOffset;
        double interval;
        double runFor;
        std::vector<double> expected; // the start's publication, then the ticks
    };
    const Case cases[] = {
        // A start exactly on a multiple waits one whole interval.
        {0, 20, 60, {0, 20, 40, 60}},
        {7.5, 20, 60, {7.5, 20, 40, 60}},
        {59.2, 1, 62, {59.2, 60, 61, 62}},
        {0.5, 1.6, 5, {0.5, 1.6, 3.2, 4.8}},
    };
    for (const auto& c : cases) {
        ManualScheduler loop;
        // The loop is moved before the ticker exists, so the start falls between two multiples.
        // From 0.5 with an interval of 1.6, for example, the ticks come at 1.6, 3.2 and 4.8, and
        // not at 2.1.
        loop.advance(c.startOffset);
        DockWidgetTicker t(loop);
        std::vector<double> seen;
        Cancellable s = t.now.sink(
            [&](Date d) { seen.push_back(d.timeIntervalSince1970() - ManualScheduler::defaultStart); });
        seen.clear();
        t.start(c.interval);
        // The extra millisecond lets a tick due exactly at the end of the run still fire.
        loop.advance(c.runFor - c.startOffset + 0.001);
        ASSERT_EQ(seen.size(), c.expected.size()) << c.interval << " from " << c.startOffset;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_NEAR(seen[i], c.expected[i], 1e-6) << c.interval << " tick " << i;
        }
    }
}

TEST_F(DockWidgetTickerTest, AMinuteOfTwentySecondTicksLandsOnSecondsZeroTwentyAndForty) {
    mac.loop().advance(3);
    ticker.start(20);
    mac.loop().advance(120);
    std::vector<double> secondsOfMinute;
    for (double at : published) {
        // The ticks are aligned to the reference date, so the offset is added back before taking
        // the second of the minute. The run goes from 3 to 123 s, with ticks at 20, 40, 60, 80,
        // 100 and 120.
        secondsOfMinute.push_back(std::fmod(at + startSinceReference, 60));
    }
    EXPECT_EQ(secondsOfMinute, (std::vector<double>{3, 20, 40, 0, 20, 40, 0}));
}

TEST_F(DockWidgetTickerTest, StartsThatWouldChangeNothingAreIgnored) {
    ticker.start(0);
    ticker.start(-1);
    ticker.start(std::nan(""));
    EXPECT_FALSE(ticker.isRunning());
    EXPECT_TRUE(published.empty());

    ticker.start(20);
    ticker.start(20);
    // An interval that is not usable does not stop a running ticker either; it keeps the 20 s it
    // had.
    ticker.start(-1);
    EXPECT_EQ(published.size(), 1u);
    EXPECT_EQ(ticker.interval(), 20);
    EXPECT_EQ(mac.loop().pendingTimerCount(), 1u);
}

TEST_F(DockWidgetTickerTest, ANewIntervalRestartsAtOnceAndTicksOnItsOwnMultiples) {
    ticker.start(20);
    mac.loop().advance(5.5);
    ticker.start(1);
    // The new start publishes at 5.5 and drops the old timer. The next whole second is 6, so the
    // first tick comes after only half a second.
    EXPECT_EQ(published, (std::vector<double>{0, 5.5}));
    EXPECT_EQ(mac.loop().pendingTimerCount(), 1u);
    mac.loop().advance(1);
    EXPECT_EQ(published.back(), 6);
}

TEST_F(DockWidgetTickerTest, InvalidateStopsTheTimerAndAllowsTheSameIntervalAgain) {
    ticker.start(20);
    ticker.invalidate();
    ticker.invalidate();
    // Going back to 0 is what lets a later start with the same 20 s count as a change and publish
    // again.
    EXPECT_EQ(ticker.interval(), 0);
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
    mac.loop().advance(60);
    EXPECT_EQ(published.size(), 1u);
    ticker.start(20);
    EXPECT_EQ(published.size(), 2u);
    EXPECT_EQ(mac.loop().pendingTimerCount(), 1u);
}

TEST_F(DockWidgetTickerTest, StartsDoNotCountAsFires) {
    ticker.start(1);
    // A start publishes the time but leaves this counter alone; only the timer raises it.
    EXPECT_EQ(*ticker.fireCount, 0u);
    mac.loop().advance(3);
    EXPECT_EQ(*ticker.fireCount, 3u);
}

TEST_F(DockWidgetTickerTest, AReleasedTickerFiresNoMoreAndItsQueuedTicksDoNothing) {
    auto owned = std::make_unique<DockWidgetTicker>(mac.loop());
    int ticks = 0;
    Cancellable s = owned->fireCount.sink([&](std::uint64_t) { ++ticks; });
    owned->start(1);
    mac.loop().advance(1); // fires, and runs the queued update
    // One call came from subscribing, with the count at 0, and one from the tick.
    EXPECT_EQ(ticks, 2);
    owned.reset();
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
    mac.loop().advance(5);
    EXPECT_EQ(ticks, 2);
}

TEST_F(DockWidgetTickerTest, AWallClockThatJumpsIsFollowedWithoutMakingUpMissedTicks) {
    ticker.start(20);
    mac.loop().advance(20);
    published.clear();
    // The machine slept for an hour and a bit: the next tick falls on the next multiple after
    // waking, not on the multiples that were missed.
    mac.loop().setWallClock(mac.loop().now().addingTimeInterval(3607));
    // The clock was set from 20 to 3627, but the pending timer still has 20 s to run and fires at
    // 3647. From there the next multiples of 20 are 3660 and 3680, both within the 40 s that
    // follow.
    mac.loop().advance(20); // the timer aimed at second 40 of the old time fires late
    published.clear();
    mac.loop().advance(40);
    EXPECT_EQ(published, (std::vector<double>{3660, 3680}));
}

} // namespace
