#include "Utilities/MenuBarClearance.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

const Rect screenFrame(0, 0, 1512, 982);
const Rect visibleFrame(0, 0, 1512, 945);
const Rect band(0, 945, 1512, 37);

TEST(MenuBarClearance, BandIsTheStripAboveTheVisibleFrame) {
    EXPECT_EQ(MenuBarClearance::menuBarBand(screenFrame, visibleFrame), band);
    // A second display to the right, with a menu bar of its own.
    EXPECT_EQ(MenuBarClearance::menuBarBand(Rect(1512, 0, 1920, 1080), Rect(1512, 0, 1920, 1055)),
              Rect(1512, 1055, 1920, 25));
    // A display whose visible frame reaches to within a point of its top has no menu bar.
    EXPECT_EQ(MenuBarClearance::menuBarBand(screenFrame, Rect(0, 0, 1512, 981)), Rect());
}

TEST(MenuBarClearance, ThePanelPassesBetweenTheMenuBarAndTheDock) {
    EXPECT_EQ(MenuBarClearance::belowMenuBar, 21);
    EXPECT_LT(MenuBarClearance::belowMenuBar, MenuBarClearance::mainMenuWindowLevel);
    EXPECT_GT(MenuBarClearance::belowMenuBar, MenuBarClearance::dockWindowLevel);
}

TEST(MenuBarClearance, AMoveCrossesWhenTheSpanOfBothFramesMeetsTheBand) {
    const Rect topRest(670, 863, 172, 74);
    const Rect topHidden(670, 986, 172, 74);
    const Rect bottomRest(670, 8, 172, 74);
    const Rect bottomHidden(670, -78, 172, 74);
    EXPECT_TRUE(MenuBarClearance::animationCrossesMenuBar(topRest, topHidden, band));
    EXPECT_TRUE(MenuBarClearance::animationCrossesMenuBar(topHidden, topRest, band));
    EXPECT_FALSE(MenuBarClearance::animationCrossesMenuBar(bottomRest, bottomHidden, band));
    // Touching the band's lower edge is not meeting it.
    EXPECT_FALSE(MenuBarClearance::animationCrossesMenuBar(bottomRest, Rect(670, 871, 172, 74), band));
    // A frame collapsed to a line still spans the way to the other frame.
    EXPECT_TRUE(MenuBarClearance::animationCrossesMenuBar(Rect(670, 863, 172, 0), topHidden, band));
    // Without a menu bar nothing crosses it.
    EXPECT_FALSE(MenuBarClearance::animationCrossesMenuBar(topRest, topHidden, Rect()));
}

TEST(MenuBarClearance, NotchLiesBetweenTheTwoAuxiliaryAreas) {
    const Rect left(0, 945, 660, 37);
    const Rect right(852, 945, 660, 37);
    EXPECT_EQ(MenuBarClearance::notchRect(left, right), Rect(660, 945, 192, 37));
    // Areas of different heights: the notch spans both.
    EXPECT_EQ(MenuBarClearance::notchRect(Rect(0, 950, 660, 32), right), Rect(660, 945, 192, 37));
    // No notch: areas absent, or touching each other.
    EXPECT_EQ(MenuBarClearance::notchRect(Rect(), Rect()), Rect());
    EXPECT_EQ(MenuBarClearance::notchRect(left, Rect(661, 945, 851, 37)), Rect());
}

TEST(MenuBarClearance, TheStatusItemYieldsToANotchItSitsUnderOrRightBeside) {
    const Rect notch(660, 945, 192, 37);
    struct Case {
        const char* name;
        Rect button, notch;
        bool yields;
    };
    for (const auto& c : std::vector<Case>{
             {"under the notch", {700, 950, 24, 22}, notch, true},
             {"3 points right of it", {855, 950, 24, 22}, notch, true},
             {"4 points right of it", {856, 950, 24, 22}, notch, false},
             {"3 points left of it", {633, 950, 24, 22}, notch, true},
             {"far away", {1300, 950, 24, 22}, notch, false},
             {"a button without size", {700, 950, 0, 22}, notch, false},
             {"no notch", {700, 950, 24, 22}, {}, false},
         }) {
        EXPECT_EQ(MenuBarClearance::statusItemShouldYield(c.button, c.notch), c.yields) << c.name;
    }
}

} // namespace
