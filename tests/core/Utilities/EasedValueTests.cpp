/*
 * Checks a number that eases towards a target, with each call given the time in seconds, so no
 * test waits on a clock. setTarget starts an ease, and value and isMoving are then read at chosen
 * moments.
 */
#include "Utilities/EasedValue.hpp"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(EasedValueTests, EasesOutToItsTargetOverTheDuration) {
    EasedValue level;
    level.setTarget(1, 10, EaseOut{0.12});
    EXPECT_DOUBLE_EQ(level.value(10), 0);
    EXPECT_TRUE(level.isMoving(10));
    // Ease-out: past half the way at half the time.
    EXPECT_GT(level.value(10.06), 0.5);
    EXPECT_LT(level.value(10.06), 1);
    EXPECT_DOUBLE_EQ(level.value(10.125), 1);
    EXPECT_FALSE(level.isMoving(10.125));
}

TEST(EasedValueTests, ANewTargetMidWayStartsFromTheValueShown) {
    EasedValue level;
    level.setTarget(1, 0, EaseOut{0.15});
    const double shown = level.value(0.05);
    // The new ease gets its full 0.15 from here, so it ends at 0.20.
    level.setTarget(0, 0.05, EaseOut{0.15});
    EXPECT_DOUBLE_EQ(level.value(0.05), shown);
    EXPECT_DOUBLE_EQ(level.value(0.20), 0);
}

TEST(EasedValueTests, ZeroDurationJumpsAndTheSameTargetKeepsTheRunningEase) {
    EasedValue level;
    level.setTarget(1, 0, EaseOut{0});
    EXPECT_DOUBLE_EQ(level.value(0), 1);
    EXPECT_FALSE(level.isMoving(0));

    level.setTarget(0, 1, EaseOut{0.12});
    const double shown = level.value(1.06);
    level.setTarget(0, 1.06, EaseOut{0.12}); // a repeated hover event restarts nothing
    EXPECT_DOUBLE_EQ(level.value(1.06), shown);
    // Had the repeated target restarted the ease, it would end at 1.18 and still be above 0 here.
    EXPECT_DOUBLE_EQ(level.value(1.12), 0);
}

} // namespace
} // namespace korvane
