/*
 * Checks window-frame conversion and screen identifiers on a desktop of two screens where the side
 * screen, not the primary one, starts at the origin. The fixture first asserts that layout, since
 * the expected numbers hold for it alone. A failed assertion there keeps the test bodies from
 * running.
 */
#include "Platform/DesktopPlatform.hpp"
#include "Platform/ScreenSpace.hpp"
#include "Services/ScreenMonitor.hpp"
#include "Utilities/WindowFrameCoordinates.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace korvane {
namespace {

class TwoScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(1280, 0, 1920, 1080));
    }

    DesktopPlatform platform;
};

TEST_F(TwoScreensTest, windowFramesFlipAroundThePrimaryScreenNotTheOneStartingAtTheOrigin) {
    const auto screens = platform.screens().screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].frame, Rect(1280, 0, 1920, 1080));
    EXPECT_EQ(screens[1].frame, Rect(0, 0, 1280, 720)) << "the side screen starts at the origin";
    EXPECT_EQ(WindowFrameCoordinates::primaryDisplayHeight(), ScreenSpace::primaryHeight());
    // Windows filling each screen, in the window list's top-left coordinates, are the screens.
    EXPECT_EQ(WindowFrameCoordinates::appKitFrame(Rect(1280, 0, 1920, 1080)), screens[0].frame);
    // The flip measures from the bottom of the primary screen, 1080 high: 1080 - (360 + 720) = 0,
    // the side screen's own y. Flipping around the side screen's height of 720 would give -360
    // instead.
    EXPECT_EQ(WindowFrameCoordinates::appKitFrame(Rect(0, 360, 1280, 720)), screens[1].frame);
}

TEST_F(TwoScreensTest, eachScreenHasItsOwnIdentifierTheMonitorFilesItUnder) {
    const ScreenMonitor monitor(platform.screens(), platform.notificationCenter());
    const auto screens = platform.screens().screens();
    ASSERT_EQ(screens.size(), 2u);
    const std::uint32_t main = platform.screens().mainDisplayId();
    const std::string primary = screens[0].uuidString(main);
    const std::string side = screens[1].uuidString(main);
    EXPECT_NE(primary, side);
    // Compared as a set, so the order in which the monitor files the screens does not matter.
    EXPECT_EQ(*monitor.connectedScreenUUIDs, (std::set<std::string>{primary, side}));
    EXPECT_EQ(monitor.screen(side), screens[1]);
    EXPECT_EQ(primary, "display-" + std::to_string(main)) << "the primary screen is the main display";
}

} // namespace
} // namespace korvane
