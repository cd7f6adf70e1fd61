/*
 * Checks how ScreenMonitor names displays, looks them up and reports changes. It reads the screens
 * once at construction, so a test sets them first; after that each setScreens call makes it
 * rebuild its map, tell its listener and log which identifiers came or went. An identifier is
 * built from the display number, with the main display's number as the fallback, and it is the key
 * that the map and the comparison rest on.
 */
#include "Services/ScreenMonitor.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

class ScreenMonitorTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    SimScreens& screens = mac.screens();
    Screen builtIn = SimScreens::makeScreen(1, Rect(0, 0, 1440, 900));
    Screen external = SimScreens::makeScreen(724, Rect(1440, 0, 2560, 1440));
    Screen projector = SimScreens::makeScreen(9, Rect(-1920, 0, 1920, 1080));
};

} // namespace

TEST_F(ScreenMonitorTest, IdentifiesDisplaysByNumberWithTheMainDisplayAsFallback) {
    Screen noNumber = builtIn;
    noNumber.deviceDescription.erase("NSScreenNumber");
    Screen wrongType = builtIn;
    // The right digits but as text: only an integer is accepted, so this does not become
    // display-724.
    wrongType.deviceDescription["NSScreenNumber"] = "724";
    Screen negative = builtIn;
    negative.deviceDescription["NSScreenNumber"] = std::int64_t{-3};
    Screen tooLarge = builtIn;
    // This is 2 to the power of 32, one more than an unsigned 32-bit number can hold. Cutting it
    // down would give display 0, so it has to be refused.
    tooLarge.deviceDescription["NSScreenNumber"] = std::int64_t{4294967296};
    // No screen here has the number 5, so display-5 in a result can only come from the fallback.
    screens.setMainDisplayId(5);
    const ScreenMonitor monitor(screens, mac.notificationCenter());
    const std::pair<Screen, const char*> cases[] = {{external, "display-724"},
                                                    {noNumber, "display-5"},
                                                    {wrongType, "display-5"},
                                                    {negative, "display-5"},
                                                    {tooLarge, "display-5"}};
    // The static function, the monitor and the screen itself must agree, because identifiers made
    // by one are looked up in the maps of another.
    for (const auto& [screen, expected] : cases) {
        EXPECT_EQ(ScreenMonitor::uuid(screen, 5), expected);
        EXPECT_EQ(monitor.uuid(screen), expected);
        // The screen's own identifier is the monitor's.
        EXPECT_EQ(screen.uuidString(5), expected);
    }
}

TEST_F(ScreenMonitorTest, ReadsTheScreensAtCreationAndLooksThemUp) {
    screens.setScreens({builtIn, external});
    ScreenMonitor monitor(screens, mac.notificationCenter());
    EXPECT_EQ(*monitor.connectedScreenUUIDs, (std::set<std::string>{"display-1", "display-724"}));
    EXPECT_EQ(monitor.screen("display-724"), external);
    EXPECT_EQ(monitor.screen("display-9"), std::nullopt);
    EXPECT_TRUE(mac.log().contains("Screens refreshed: 2 connected.", "screen"));
}

TEST_F(ScreenMonitorTest, NoScreensAtAllGiveEmptyValues) {
    screens.setScreens({});
    // Having no screens is a valid state: both collections are empty, and the refresh is still
    // logged with a count of 0.
    ScreenMonitor monitor(screens, mac.notificationCenter());
    EXPECT_TRUE(monitor.connectedScreenUUIDs->empty());
    EXPECT_TRUE(monitor.screensByUUID->empty());
    EXPECT_TRUE(mac.log().contains("Screens refreshed: 0 connected."));
}

TEST_F(ScreenMonitorTest, ChangesAreLoggedAndToldToTheListenerEveryTime) {
    screens.setScreens({builtIn});
    ScreenMonitor monitor(screens, mac.notificationCenter());
    std::vector<std::size_t> told;
    monitor.onScreensChanged = [&](const ScreenMonitor::ScreenMap& map) { told.push_back(map.size()); };
    int assignments = 0;
    // Called once on subscribing, which is the 1 in the sum 1 + 4 below.
    auto handle = monitor.screensByUUID.sink([&](const auto&) { ++assignments; });

    screens.setScreens({builtIn, external, projector}); // two attached at once
    screens.setScreens({builtIn, external});            // one unplugged
    Screen resized = external;
    // The identifiers stay the same, so there is no connect or disconnect line, yet the listener
    // is told and the map must hold the new frame.
    resized.frame = Rect(1440, 0, 1920, 1080);
    screens.setScreens({builtIn, resized});            // resolution only
    screens.setScreens({builtIn, resized, projector}); // the same number comes back

    EXPECT_EQ(told, (std::vector<std::size_t>{3, 2, 2, 3}));
    EXPECT_EQ(assignments, 1 + 4);
    EXPECT_EQ(monitor.screen("display-724")->frame, resized.frame);
    // Two screens attached together share one line, ordered as text: "display-724" comes before
    // "display-9" although 9 is the smaller number.
    EXPECT_TRUE(mac.log().contains("Screens connected: display-724, display-9.", "screen"));
    EXPECT_EQ(mac.log().count("Screens disconnected: display-9."), 1u);
    EXPECT_EQ(mac.log().count("Screens connected: display-9."), 1u);
    // Counted by format string: one line for the pair and one for the projector's return.
    EXPECT_EQ(mac.log().countFormat("Screens connected: %s."), 2u);
}

TEST_F(ScreenMonitorTest, TwoScreensWithOneNumberKeepTheLaterOne) {
    // The same display number gives the same key, so the map can hold one of the two, and the
    // later one in the list replaces the earlier.
    Screen twin = external;
    twin.localizedName = "Twin";
    screens.setScreens({external, twin});
    ScreenMonitor monitor(screens, mac.notificationCenter());
    EXPECT_EQ(monitor.connectedScreenUUIDs->size(), 1u);
    EXPECT_EQ(monitor.screen("display-724")->localizedName, "Twin");
}
