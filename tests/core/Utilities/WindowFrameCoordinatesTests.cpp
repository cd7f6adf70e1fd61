/*
 * Checks two calculations on window frames: whether a frame covers a display, and the conversion
 * from top-left coordinates to AppKit's, whose origin is at the bottom left. The first works on
 * the given rectangles alone, while the second depends on the display list set up in the simulated
 * Mac.
 */
#include "SimulatedMac.hpp"
#include "Utilities/WindowFrameCoordinates.hpp"

#include <gtest/gtest.h>

using namespace korvane;

TEST(WindowFrameCoordinates, CoverageNeedsNinetyPercentInEachDirectionAndEightyFivePercentOfTheArea) {
    const Rect screen(0, 0, 1000, 800);
    struct Case {
        const char* what;
        Rect frame;
        Rect screen;
        bool covers;
    };
    // What counts is the overlap with the screen. A 900 by 720 frame reaches 0.9 both ways, yet
    // its area of 0.81 falls short; full width at 0.85 of the height fails on the height. An
    // overlap of exactly 0.9 in one direction is enough.
    const Case cases[] = {
        {"the screen itself", screen, screen, true},
        {"larger in both directions, containing it", Rect(-50, -50, 1100, 900), screen, true},
        {"0.9 by 0.9 inside: area 0.81", Rect(50, 40, 900, 720), screen, false},
        {"0.95 by 0.95 inside: area 0.9025", Rect(25, 20, 950, 760), screen, true},
        {"full width, 0.85 of the height", Rect(0, 0, 1000, 680), screen, false},
        {"full size, displaced to overlap 80 %", Rect(200, 0, 1000, 800), screen, false},
        {"full size, displaced to overlap 90 %", Rect(100, 0, 1000, 800), screen, true},
        {"negative size, normalised", Rect(1000, 800, -1000, -800), screen, true},
        {"beside the screen", Rect(1000, 0, 1000, 800), screen, false},
        {"a 1 by 1 screen", Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), false},
        {"a 2 by 1 screen", Rect(0, 0, 2, 1), Rect(0, 0, 2, 1), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowFrameCoordinates::frameCoversDisplay(c.frame, c.screen), c.covers) << c.what;
    }
}

TEST(WindowFrameCoordinates, ConvertsAgainstTheFirstDisplayWhereverTheOthersLie) {
    SimulatedMac mac;
    mac.screens().setScreens({SimScreens::makeScreen(1, Rect(0, 0, 1440, 900)),
                              SimScreens::makeScreen(2, Rect(-1920, 0, 1920, 1200))});
    // Taking the main screen's height of 1200 would put the first frame below at y = 900, where
    // 600 is expected.
    mac.screens().setMainScreenIndex(1);
    EXPECT_EQ(WindowFrameCoordinates::primaryDisplayHeight(), 900) << "not the key window's display";
    // The new y is the height less the old y and the frame's height: 900 − 0 − 300 = 600. The
    // negative size in the next check is normalised first, to the same rectangle.
    EXPECT_EQ(WindowFrameCoordinates::appKitFrame(Rect(100, 0, 400, 300)), Rect(100, 600, 400, 300));
    EXPECT_EQ(WindowFrameCoordinates::appKitFrame(Rect(500, 300, -400, -300)), Rect(100, 600, 400, 300));

    // A 1080-point first display with a 720-point one to its left whose top lies 360 points
    // lower: the smaller one starts at (0, 0), yet the flip stays the first display's.
    mac.screens().setScreens({SimScreens::makeScreen(1, Rect(1280, 0, 1920, 1080)),
                              SimScreens::makeScreen(2, Rect(0, 0, 1280, 720))});
    EXPECT_EQ(WindowFrameCoordinates::primaryDisplayHeight(), 1080);
    // A window filling the smaller display, in top-left coordinates, is that display's frame.
    EXPECT_EQ(WindowFrameCoordinates::appKitFrame(Rect(0, 360, 1280, 720)), Rect(0, 0, 1280, 720));

    mac.screens().setScreens({});
    EXPECT_EQ(WindowFrameCoordinates::primaryDisplayHeight(), 0);
    // With no display the height counts as 0 and the formula still runs: 0 − 20 − 300 = −320.
    EXPECT_EQ(WindowFrameCoordinates::appKitFrame(Rect(100, 20, 400, 300)), Rect(100, -320, 400, 300));
}
