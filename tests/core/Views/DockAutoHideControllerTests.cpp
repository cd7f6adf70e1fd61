#include "SimulatedMac.hpp"
#include "Utilities/DesktopVisibility.hpp"
#include "Utilities/MenuBarClearance.hpp"
#include "Views/DockAutoHideController.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

using Settings = DockAutoHideController::Settings;

// A panel that jumps to every frame it is given and remembers each move with the level and
// animation time in force while it ran.
class FakePanel : public DockPanelWindow {
public:
    struct Move {
        Rect frame;
        bool display;
        bool animate;
        double duration;
        int level;
    };

    Rect frame() const override { return current; }
    void setFrame(const Rect& frame, bool display, bool animate) override {
        moves.push_back({frame, display, animate, duration, level});
        current = frame;
    }
    void setLevel(int newLevel) override { level = newLevel; }
    void orderFrontRegardless() override { ++orderedFront; }
    void setCustomAnimationDuration(double seconds) override { duration = seconds; }
    std::optional<Screen> screen() const override { return display; }
    void closePopovers() override {
        ++popoverClosings;
        popoverShows = false;
    }
    bool showsPopover() const override { return popoverShows; }

    Rect current;
    int level = MenuBarClearance::mainMenuWindowLevel;
    double duration = 0;
    int orderedFront = 0;
    bool popoverShows = false;
    int popoverClosings = 0;
    std::optional<Screen> display;
    std::vector<Move> moves;
};

class DockAutoHideTest : public ::testing::Test {
protected:
    DockAutoHideTest() { panel->display = screen; }

    void start(const Rect& restFrame, DockEdge edge, const Settings& settings = Settings::defaultSettings()) {
        rest = restFrame;
        controller.start(panel, rest, screen.frame, screen.visibleFrame, edge, settings, "Work");
    }
    void startAtBottom(const Settings& settings = Settings::defaultSettings()) {
        start(bottomRest, DockEdge::bottom, settings);
    }
    // Moves the pointer and lets `polls` polls run (each 0.05 s apart).
    void pointerAt(Point p, int polls = 1, std::uint32_t buttons = 0) {
        mac.pointer().location = p;
        mac.pointer().buttons = buttons;
        for (int i = 0; i < polls; ++i) {
            mac.loop().advance(DockAutoHideController::pollInterval);
        }
    }
    // Hides the dock with the pointer already resting where it is, as after a first poll.
    void hideWithPointerAt(Point p) {
        pointerAt(p);
        controller.hideImmediately();
        ASSERT_TRUE(controller.isHidden());
    }

    SimulatedMac mac;
    // 1440 × 900 with a 25-point menu bar: the visible frame is (0, 0, 1440, 875).
    Screen screen = mac.screens().screens().front();
    std::shared_ptr<FakePanel> panel = std::make_shared<FakePanel>();
    bool fullScreen = false;
    bool keepVisible = false;
    DockAutoHideController controller{
        mac.loop(),
        mac.pointer(),
        mac.screens(),
        {[this](const Screen&) { return fullScreen; }, [this](const Screen&) { return keepVisible; }}};

    const Rect bottomRest{634, 8, 172, 74};
    const Rect bottomHidden{634, -78, 172, 74};
    const Point inRevealZone{700, 5};
    const Point overDock{700, 40};
    const Point awayFromDock{700, 400};
    Rect rest;
};

TEST_F(DockAutoHideTest, SettingsFollowTheDockBehaviour) {
    EXPECT_EQ(Settings::defaultSettings(), Settings(0.4, 20, true, true));
    DockBehavior behavior;
    behavior.autoHideDelay = 1.5;
    behavior.revealZoneDepth = 6;
    behavior.stayVisibleOnDesktop = false;
    behavior.fullScreenVisibility = DockBehavior::FullScreenVisibility::alwaysVisible;
    EXPECT_EQ(Settings(behavior), Settings(1.5, 6, false, false));
}

TEST_F(DockAutoHideTest, StartShowsTheDockAtItsRestFrameAtOnce) {
    startAtBottom();
    EXPECT_FALSE(controller.isHidden());
    ASSERT_EQ(panel->moves.size(), 1u);
    EXPECT_EQ(panel->moves[0].frame, bottomRest);
    EXPECT_FALSE(panel->moves[0].animate);
    EXPECT_EQ(panel->orderedFront, 1);
}

TEST_F(DockAutoHideTest, ARestingPointerArmsTheZoneAndRevealsAfterTheDwell) {
    startAtBottom();
    hideWithPointerAt(inRevealZone);
    EXPECT_EQ(panel->current, bottomHidden);

    pointerAt(inRevealZone); // arms
    for (int poll = 1; poll <= 4; ++poll) {
        pointerAt(inRevealZone);
        EXPECT_TRUE(controller.isHidden()) << "poll " << poll << " after arming";
    }
    pointerAt(inRevealZone);
    EXPECT_FALSE(controller.isHidden()) << "0.25 s after arming";

    // The reveal starts from the hidden frame at once, then slides to the rest frame.
    ASSERT_GE(panel->moves.size(), 2u);
    const auto& jump = panel->moves[panel->moves.size() - 2];
    const auto& slide = panel->moves.back();
    EXPECT_EQ(jump.frame, bottomHidden);
    EXPECT_FALSE(jump.display || jump.animate);
    EXPECT_EQ(slide.frame, bottomRest);
    EXPECT_TRUE(slide.animate);
    EXPECT_EQ(slide.duration, DockAutoHideController::revealDuration);
    EXPECT_TRUE(mac.log().contains("AutoHide: revealed 'Work'.", "dock"));
}

// On the desktop every read of the pointer is a round trip to the X server, twenty times a second.
TEST_F(DockAutoHideTest, EachPollReadsThePointerOnceWhicheverWayItDecides) {
    startAtBottom();
    const auto readsOverTenPolls = [this](Point p, std::uint32_t buttons = 0) {
        const int before = mac.pointer().reads;
        pointerAt(p, 10, buttons);
        return mac.pointer().reads - before;
    };
    EXPECT_EQ(readsOverTenPolls(overDock), 10) << "visible, pointer on the dock";
    // The hide looks once more where the pointer is when its delay runs out.
    EXPECT_EQ(readsOverTenPolls(awayFromDock), 11) << "visible, pointer away: the dock hides";
    ASSERT_TRUE(controller.isHidden());
    EXPECT_EQ(readsOverTenPolls(awayFromDock), 10) << "hidden, pointer away";
    EXPECT_EQ(readsOverTenPolls(inRevealZone, 1), 10) << "hidden, a button held in the zone";
    EXPECT_EQ(readsOverTenPolls(inRevealZone), 10) << "hidden, pointer resting in the zone";
    ASSERT_FALSE(controller.isHidden());
    keepVisible = true;
    EXPECT_EQ(readsOverTenPolls(awayFromDock), 10) << "kept visible by the desktop";
    fullScreen = true;
    EXPECT_EQ(readsOverTenPolls(awayFromDock), 10) << "hidden over a full-screen window";
}

TEST_F(DockAutoHideTest, TheFirstPollMeasuresThePointersMoveFromTheOrigin) {
    startAtBottom();
    controller.hideImmediately();
    mac.pointer().location = inRevealZone;
    // 700 points from the origin: a fast pass, not a rest. Arming starts at the second poll.
    pointerAt(inRevealZone, 6);
    EXPECT_TRUE(controller.isHidden());
    pointerAt(inRevealZone);
    EXPECT_FALSE(controller.isHidden());
}

TEST_F(DockAutoHideTest, APointerCrossingTheZoneFastNeverArmsIt) {
    startAtBottom();
    hideWithPointerAt({640, 5});
    for (double x = 680; x <= 800; x += 40) {
        pointerAt({x, 5}); // 40 points a poll
    }
    EXPECT_TRUE(controller.isHidden());
    // Slowing down inside the zone arms it from that poll.
    pointerAt({790, 5});
    pointerAt({790, 5}, 4);
    EXPECT_TRUE(controller.isHidden());
    pointerAt({790, 5});
    EXPECT_FALSE(controller.isHidden());
}

TEST_F(DockAutoHideTest, LeavingTheDockHidesItAfterTheDelayAndComingBackCancels) {
    startAtBottom();
    pointerAt(overDock, 3);
    EXPECT_FALSE(controller.isHidden());

    pointerAt(awayFromDock, 7); // 0.35 s away
    EXPECT_FALSE(controller.isHidden());
    pointerAt(overDock); // back within the delay
    pointerAt(awayFromDock, 7);
    EXPECT_FALSE(controller.isHidden()) << "a new leave starts a new delay";
    pointerAt(awayFromDock, 3);
    EXPECT_TRUE(controller.isHidden()) << "every poll asked again, but the first deadline held";

    EXPECT_EQ(panel->current, bottomHidden);
    EXPECT_TRUE(panel->moves.back().animate);
    EXPECT_EQ(panel->moves.back().duration, DockAutoHideController::hideDuration);
    EXPECT_EQ(mac.log().countFormat("AutoHide: hid '%{public}s' on %s edge."), 1u);
    EXPECT_TRUE(mac.log().contains("AutoHide: hid 'Work' on bottom edge.", "dock"));
}

// Popovers opened from the dock close when it slides away, and stay through a reveal and through
// the relayouts along its edge (its controller closes them when it goes to another edge or display).
TEST_F(DockAutoHideTest, TheDockClosesItsPopoversWhenItHidesButNotWhenItRevealsOrGrows) {
    startAtBottom();
    panel->popoverClosings = 0;
    pointerAt(overDock, 3);
    controller.updateLayout(bottomRest, screen.frame, screen.visibleFrame, DockEdge::bottom,
                            Settings::defaultSettings());
    controller.forceVisible(bottomRest);
    EXPECT_EQ(panel->popoverClosings, 0) << "laid out where it is";

    pointerAt(awayFromDock, 10);
    ASSERT_TRUE(controller.isHidden());
    EXPECT_EQ(panel->popoverClosings, 1) << "slid away";

    pointerAt(inRevealZone, 8);
    ASSERT_FALSE(controller.isHidden());
    pointerAt(overDock, 3);
    EXPECT_EQ(panel->popoverClosings, 1) << "a reveal brings the dock back to where they point";

    const Rect wider{600, 8, 240, 74};
    controller.updateLayout(wider, screen.frame, screen.visibleFrame, DockEdge::bottom,
                            Settings::defaultSettings());
    EXPECT_EQ(panel->popoverClosings, 1) << "grown along its edge";
    controller.hideImmediately();
    EXPECT_EQ(panel->popoverClosings, 2) << "hidden over a full-screen window";
}

// The user works in a popover the dock opened, away from the dock: the dock stays until the
// popover closes, then hides after its delay.
TEST_F(DockAutoHideTest, TheDockStaysWhileAPopoverItOpenedShows) {
    startAtBottom();
    pointerAt(overDock, 3);
    panel->popoverClosings = 0;
    panel->popoverShows = true;
    pointerAt(awayFromDock, 20);
    EXPECT_FALSE(controller.isHidden()) << "the pointer is in the popover";
    EXPECT_EQ(panel->popoverClosings, 0);

    panel->popoverShows = false;
    pointerAt(awayFromDock, 20);
    EXPECT_TRUE(controller.isHidden()) << "the popover closed";
}

TEST_F(DockAutoHideTest, APointerThatCameOntoTheDockSinceTheLastPollKeepsIt) {
    // The delay ends between two polls: 0.42 s after the poll at 0.05 s.
    startAtBottom(Settings(0.42, 20, true, true));
    pointerAt(awayFromDock, 9); // the last poll that sees it away is at 0.45 s
    mac.pointer().location = overDock;
    mac.loop().advance(0.03); // the delay runs out before the next poll
    EXPECT_FALSE(controller.isHidden()) << "the dock under the pointer stays";
    EXPECT_EQ(panel->current, bottomRest);
    pointerAt(overDock, 20);
    EXPECT_FALSE(controller.isHidden());

    // Leaving it again starts a new delay.
    pointerAt(awayFromDock, 8);
    EXPECT_FALSE(controller.isHidden());
    pointerAt(awayFromDock, 2);
    EXPECT_TRUE(controller.isHidden());
}

TEST_F(DockAutoHideTest, TheGrownRestFrameKeepsTheDockWhileThePointerIsOnItsBorder) {
    startAtBottom();
    pointerAt({bottomRest.maxX() + 7, 40}, 20);
    EXPECT_FALSE(controller.isHidden());
    pointerAt({bottomRest.maxX() + 8, 40}, 10);
    EXPECT_TRUE(controller.isHidden());
}

TEST_F(DockAutoHideTest, AHeldButtonNeitherRevealsNorHides) {
    constexpr std::uint32_t primary = 1;
    startAtBottom();
    pointerAt(awayFromDock, 20, primary);
    EXPECT_FALSE(controller.isHidden()) << "a visible dock schedules no hide";

    hideWithPointerAt(inRevealZone);
    pointerAt(inRevealZone, 20, primary);
    EXPECT_TRUE(controller.isHidden()) << "a hidden dock never reveals";
}

TEST_F(DockAutoHideTest, APressInsideTheDockCancelsAPendingHideAndOneOutsideLetsItRun) {
    constexpr std::uint32_t secondary = 2;
    startAtBottom();
    pointerAt(awayFromDock); // hide pending
    pointerAt(overDock, 1, secondary);
    pointerAt(awayFromDock, 20, secondary);
    EXPECT_FALSE(controller.isHidden());

    pointerAt(awayFromDock); // hide pending again
    pointerAt(awayFromDock, 10, secondary);
    EXPECT_TRUE(controller.isHidden());
}

TEST_F(DockAutoHideTest, AFullScreenWindowKeepsTheDockHidden) {
    startAtBottom();
    pointerAt(overDock);
    fullScreen = true;
    pointerAt(overDock);
    EXPECT_TRUE(controller.isHidden()) << "hidden at the next poll, pointer on it or not";
    pointerAt(inRevealZone, 20);
    EXPECT_TRUE(controller.isHidden()) << "the reveal zone does nothing over a full-screen window";

    // A dock set to stay over full-screen applications ignores them.
    fullScreen = true;
    start(bottomRest, DockEdge::bottom, Settings(0.4, 20, true, false));
    pointerAt(overDock, 20);
    EXPECT_FALSE(controller.isHidden());
}

TEST_F(DockAutoHideTest, TheDesktopKeepsTheDockShownUnlessAFullScreenWindowHidesIt) {
    startAtBottom();
    hideWithPointerAt(awayFromDock);
    keepVisible = true;
    pointerAt(awayFromDock);
    EXPECT_FALSE(controller.isHidden()) << "revealed at the next poll";
    pointerAt(awayFromDock, 20);
    EXPECT_FALSE(controller.isHidden()) << "pending hides keep being cancelled";

    fullScreen = true;
    pointerAt(awayFromDock);
    EXPECT_TRUE(controller.isHidden());

    // A dock that does not stay visible on the desktop ignores it.
    fullScreen = false;
    start(bottomRest, DockEdge::bottom, Settings(0.4, 20, false, true));
    pointerAt(awayFromDock, 10);
    EXPECT_TRUE(controller.isHidden());
}

TEST_F(DockAutoHideTest, WithoutAKnownDisplayOnlyThePointerRulesApply) {
    panel->display = std::nullopt;
    fullScreen = true;
    // The display is found among the screens by its origin...
    startAtBottom();
    pointerAt(overDock);
    EXPECT_TRUE(controller.isHidden());
    // ...and with no display at that origin the full-screen rule is off.
    controller.start(panel, bottomRest, Rect(2, 0, 1440, 900), screen.visibleFrame, DockEdge::bottom,
                     Settings::defaultSettings(), "Work");
    pointerAt(overDock, 20);
    EXPECT_FALSE(controller.isHidden());
}

TEST_F(DockAutoHideTest, ATopDockPassesBeneathTheMenuBarWhileItMoves) {
    const Rect topRest = DockEdgeLayout::edgePinnedFrame(DockEdge::top, {172, 74}, screen.visibleFrame);
    start(topRest, DockEdge::top);
    EXPECT_EQ(panel->level, MenuBarClearance::mainMenuWindowLevel);

    controller.hideImmediately();
    EXPECT_EQ(panel->moves.back().frame, Rect(634, 904, 172, 74));
    EXPECT_EQ(panel->moves.back().level, MenuBarClearance::belowMenuBar);
    mac.loop().advance(0.25);
    EXPECT_EQ(panel->level, MenuBarClearance::belowMenuBar) << "still moving";
    mac.loop().advance(0.05);
    EXPECT_EQ(panel->level, MenuBarClearance::mainMenuWindowLevel) << "0.05 s after the move ended";

    // Jumping back without animation restores the level at once.
    controller.forceVisible(topRest);
    EXPECT_EQ(panel->moves.back().level, MenuBarClearance::belowMenuBar);
    EXPECT_EQ(panel->level, MenuBarClearance::mainMenuWindowLevel);
}

TEST_F(DockAutoHideTest, ARestFrameInTheMenuBarKeepsThePanelBeneathIt) {
    const Rect tall = DockEdgeLayout::edgePinnedFrame(DockEdge::left, {74, 1000}, screen.visibleFrame);
    start(tall, DockEdge::left);
    EXPECT_EQ(panel->level, MenuBarClearance::belowMenuBar);
    pointerAt({40, 400}, 20);
    EXPECT_EQ(panel->level, MenuBarClearance::belowMenuBar);
}

TEST_F(DockAutoHideTest, ABottomDockNeverChangesLevel) {
    startAtBottom();
    controller.hideImmediately();
    for (const auto& move : panel->moves) {
        EXPECT_EQ(move.level, MenuBarClearance::mainMenuWindowLevel);
    }
}

TEST_F(DockAutoHideTest, NewGeometryKeepsThePhase) {
    startAtBottom();
    controller.hideImmediately();
    const Rect wider{600, 8, 240, 74};
    controller.updateLayout(wider, screen.frame, screen.visibleFrame, DockEdge::bottom,
                            Settings::defaultSettings());
    EXPECT_TRUE(controller.isHidden());
    EXPECT_EQ(panel->moves.back().frame, Rect(600, -78, 240, 74));
    EXPECT_FALSE(panel->moves.back().display || panel->moves.back().animate);

    controller.forceVisible(bottomRest);
    controller.updateLayout(wider, screen.frame, screen.visibleFrame, DockEdge::bottom,
                            Settings::defaultSettings());
    EXPECT_FALSE(controller.isHidden());
    EXPECT_EQ(panel->current, wider);
    EXPECT_FALSE(panel->moves.back().animate);
}

TEST_F(DockAutoHideTest, StoppingEndsPollingAndRevealsOnlyWhenAsked) {
    startAtBottom();
    pointerAt(awayFromDock); // a hide is pending
    controller.stop(false);
    pointerAt(awayFromDock, 20);
    EXPECT_FALSE(controller.isHidden()) << "the pending hide was cancelled";

    controller.start(panel, bottomRest, screen.frame, screen.visibleFrame, DockEdge::bottom,
                     Settings::defaultSettings(), "Work");
    controller.hideImmediately();
    controller.stop(false);
    EXPECT_EQ(panel->current, bottomHidden);
    pointerAt(inRevealZone, 20);
    EXPECT_TRUE(controller.isHidden()) << "no more polls";

    controller.stop(true);
    EXPECT_FALSE(controller.isHidden());
    EXPECT_EQ(panel->current, bottomRest);
    EXPECT_FALSE(panel->moves.back().animate);
}

TEST_F(DockAutoHideTest, NothingMovesOnceThePanelIsGone) {
    startAtBottom();
    std::weak_ptr<FakePanel> weak = panel;
    panel.reset();
    ASSERT_TRUE(weak.expired());
    pointerAt(awayFromDock, 20);
    controller.hideImmediately();
    controller.forceVisible(bottomHidden);
    EXPECT_FALSE(controller.isHidden());
}

TEST_F(DockAutoHideTest, AfterARevealFromTheZoneTheArmTimeStaysSet) {
    // A zone deeper than the grown rest frame: the pointer can rest in it outside the dock.
    // The delay ends between two polls, so the hide and the next poll stay apart.
    startAtBottom(Settings(0.42, 100, true, true));
    const Point inZoneAboveDock{700, 95};
    hideWithPointerAt(inZoneAboveDock);
    pointerAt(inZoneAboveDock, 6);
    ASSERT_FALSE(controller.isHidden());

    pointerAt(inZoneAboveDock, 8); // outside the grown rest frame: a hide is pending
    ASSERT_FALSE(controller.isHidden());
    mac.loop().advance(0.08); // the hide runs, the next poll not yet
    ASSERT_TRUE(controller.isHidden());
    mac.loop().advance(DockAutoHideController::pollInterval);
    EXPECT_FALSE(controller.isHidden()) << "revealed at once, without a new dwell";
}

TEST_F(DockAutoHideTest, TheDesktopCheckOutsideThePollRevealsAHiddenDock) {
    startAtBottom();
    controller.hideImmediately();
    controller.refreshForDesktop(screen);
    EXPECT_TRUE(controller.isHidden()) << "nothing asks to keep it";

    keepVisible = true;
    fullScreen = true;
    controller.refreshForDesktop(screen);
    EXPECT_TRUE(controller.isHidden()) << "the full-screen window wins";

    fullScreen = false;
    controller.refreshForDesktop(screen);
    EXPECT_FALSE(controller.isHidden());
    EXPECT_TRUE(panel->moves.back().animate);
}

TEST(DockAutoHideDesktopVisibility, ShowDesktopRevealsAHiddenDock) {
    SimulatedMac mac;
    const Screen screen = mac.screens().screens().front();
    auto panel = std::make_shared<FakePanel>();
    panel->display = screen;
    DockAutoHideController controller(mac.loop(), mac.pointer(), mac.screens());
    controller.start(panel, Rect(634, 8, 172, 74), screen.frame, screen.visibleFrame, DockEdge::bottom,
                     Settings::defaultSettings(), "Work");
    controller.hideImmediately();
    DesktopVisibility::setShowDesktopActive(true);
    mac.loop().advance(DockAutoHideController::pollInterval);
    EXPECT_FALSE(controller.isHidden());
    DesktopVisibility::setShowDesktopActive(false);
}

} // namespace
