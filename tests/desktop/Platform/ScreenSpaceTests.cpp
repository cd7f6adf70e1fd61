#include "Platform/ScreenSpace.hpp"

#include <gtest/gtest.h>

using namespace korvane;

TEST(ScreenSpace, FlipsAroundThePrimaryScreensHeight) {
    // A 1080-point primary screen: Qt's top-left (0, 0) is the core's (0, 1080).
    EXPECT_EQ(ScreenSpace::fromQt(QPointF(0, 0), 1080), (Point{0, 1080}));
    EXPECT_EQ(ScreenSpace::fromQt(QPointF(100, 1080), 1080), (Point{100, 0}));
    // A dock 72 points tall on the bottom edge.
    const Rect dock = ScreenSpace::fromQt(QRectF(200, 1008, 640, 72), 1080);
    EXPECT_EQ(dock, Rect(200, 0, 640, 72));
    EXPECT_EQ(ScreenSpace::toQt(dock, 1080), QRectF(200, 1008, 640, 72));
    // A screen above the primary one has negative Qt y and lies above y = 1080.
    EXPECT_EQ(ScreenSpace::fromQt(QRectF(0, -900, 1440, 900), 1080), Rect(0, 1080, 1440, 900));
}
