/*
 * Drives a MenuBarItemController against a simulated shell, defaults store, screen list and run
 * loop, and checks when the menu bar item is shown, hidden or yielded to the notch.
 * applyMenuBarVisibility acts on the stored preference at once, while the notch test runs only
 * after notchCheckDelay, so a test must advance the simulated clock before it can see a yield. The
 * item's place is whatever the test puts in the shell's buttonFrame, which has to be set before
 * the check runs.
 */
#include "App/MenuBarItemController.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

using State = MenuBarItemController::State;

// A 1512 × 982 display with a camera housing between x 662 and 850 at the top.
Screen notchedScreen(std::uint32_t number = 1, double notchLeft = 662) {
    Screen screen = SimScreens::makeScreen(number, Rect(0, 0, 1512, 982));
    // The notch is given only as the gap between the two top areas. With notchLeft 662 the left
    // area ends at 662 and the right one starts at 662 + 188 = 850. Both reach from y 945 to 945 +
    // 37 = 982, the top edge, as y grows upwards.
    screen.auxiliaryTopLeftArea = Rect(0, 945, notchLeft, 37);
    screen.auxiliaryTopRightArea = Rect(notchLeft + 188, 945, 1512 - notchLeft - 188, 37);
    return screen;
}

class MenuBarItemControllerTest : public ::testing::Test {
protected:
    // SetUp runs after the members are built, so the controller already exists when the notched
    // screen arrives; the tests ask for visibility only afterwards.
    void SetUp() override { mac.screens().setScreens({notchedScreen()}); }

    void setPreference(PropertyValue value) {
        mac.userDefaults().standard().set("showMenuBarIcon", std::move(value));
    }
    // The item's button window ending `gap` points left of the notch, at its height.
    void placeButtonLeftOfNotch(double gap) { shell.buttonFrame = Rect(662 - gap - 22, 950, 22, 22); }
    // Advances by exactly the delay, which is enough for a check scheduled by the call just before
    // it.
    void check() { mac.loop().advance(MenuBarItemController::notchCheckDelay); }

    // The order of these members matters: shell refers into mac, and controller is built from
    // both, so mac must be initialised first and destroyed last.
    SimulatedMac mac;
    SimShellHost& shell = mac.shellHost();
    int clicks = 0;
    MenuBarItemController controller{shell, mac.userDefaults().standard(), mac.screens(), mac.loop(),
                                     [this] { ++clicks; }};
};

TEST_F(MenuBarItemControllerTest, anythingButAStoredFalseShowsTheItem) {
    // An absent value, the string "no" and the integer 0 all count as shown; only a stored boolean
    // false hides the item.
    for (const auto& value : std::vector<std::optional<PropertyValue>>{std::nullopt, "no", 0, true}) {
        // Each value gets its own simulated Mac, so no stored preference or item carries over from
        // the case before.
        SimulatedMac fresh;
        if (value) {
            fresh.userDefaults().standard().set("showMenuBarIcon", *value);
        }
        MenuBarItemController item(fresh.shellHost(), fresh.userDefaults().standard(), fresh.screens(),
                                   fresh.loop(), [] {});
        item.applyMenuBarVisibility();
        EXPECT_EQ(item.state(), State::shown);
    }
    setPreference(false);
    controller.applyMenuBarVisibility();
    EXPECT_EQ(controller.state(), State::hidden);
    EXPECT_FALSE(shell.hasStatusItem());
}

TEST_F(MenuBarItemControllerTest, aClickOnTheItemRunsTheAction) {
    controller.applyMenuBarVisibility();
    shell.clickStatusItem();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(shell.accessibilityDescription, "Zarvel");
}

// The notch is widened before it is compared with the button. With gap 3 the button spans 637 to
// 659 and still meets it; with gap 5 it spans 635 to 657 and does not, so the margin lies between
// those two gaps.
TEST(MenuBarItemNotchCheck, theItemYieldsOnlyWhenItMeetsTheWidenedNotch) {
    struct Case {
        double gap;
        bool yields;
    };
    for (const auto& c : {Case{3, true}, Case{5, false}}) {
        // The machine is made anew for each case because the log is checked too: a removal logged
        // for gap 3 would otherwise be found again for gap 5.
        SimulatedMac mac;
        mac.screens().setScreens({notchedScreen()});
        // The button's window ends `gap` points left of the notch, at its height.
        mac.shellHost().buttonFrame = Rect(662 - c.gap - 22, 950, 22, 22);
        MenuBarItemController item(mac.shellHost(), mac.userDefaults().standard(), mac.screens(), mac.loop(),
                                   [] {});
        item.applyMenuBarVisibility();
        // The item is shown first and removed only by the delayed check, so the state is read on
        // both sides of the delay.
        EXPECT_EQ(item.state(), State::shown);
        mac.loop().advance(MenuBarItemController::notchCheckDelay);
        EXPECT_EQ(item.state(), c.yields ? State::yielded : State::shown) << c.gap;
        EXPECT_EQ(mac.log().contains(
                      "Removed the menu bar icon so it would not push status icons under the notch.", "dock"),
                  c.yields);
        if (c.yields) {
            // The notch is remembered at its real size, 662 to 850, without the widening used for
            // the test.
            EXPECT_EQ(item.notchAtLastYield(), Rect(662, 945, 188, 37));
        }
    }
}

TEST_F(MenuBarItemControllerTest, aDisplayWithoutANotchKeepsTheItem) {
    mac.screens().setScreens({SimScreens::makeScreen(1, Rect(0, 0, 1920, 1080))});
    // The button touches the top edge, 1058 + 22 = 1080, as a real item would, so only the missing
    // notch explains why it stays.
    shell.buttonFrame = Rect(950, 1058, 22, 22);
    controller.applyMenuBarVisibility();
    check();
    EXPECT_EQ(controller.state(), State::shown);
    EXPECT_FALSE(controller.yieldedMenuBarToNotch());
}

TEST_F(MenuBarItemControllerTest, aYieldedItemStaysAwayUnderTheSameNotchAndReturnsWhenItIsGone) {
    // A gap of 0 puts the button at 640 to 662, right against the notch, so the check is certain
    // to make it yield.
    placeButtonLeftOfNotch(0);
    controller.applyMenuBarVisibility();
    check();
    ASSERT_EQ(controller.state(), State::yielded);

    controller.applyMenuBarVisibility(); // the screens changed, the notch did not
    EXPECT_EQ(controller.state(), State::yielded);
    // While the item stays away there is no button to measure, so no new check is scheduled.
    EXPECT_FALSE(controller.hasPendingNotchCheck());

    mac.screens().setScreens({SimScreens::makeScreen(2, Rect(0, 0, 1920, 1080))});
    shell.buttonFrame = Rect(950, 1058, 22, 22);
    controller.applyMenuBarVisibility();
    EXPECT_EQ(controller.state(), State::shown);
    // The returning item is tested again like a new one; the check then finds no notch and leaves
    // it shown.
    EXPECT_TRUE(controller.hasPendingNotchCheck());
    check();
    EXPECT_FALSE(controller.yieldedMenuBarToNotch());
}

TEST_F(MenuBarItemControllerTest, theSameNotchTestLooksOnlyAtTheFirstNotchedScreen) {
    placeButtonLeftOfNotch(0);
    controller.applyMenuBarVisibility();
    check();
    ASSERT_EQ(controller.state(), State::yielded);
    // Another notched display comes first: its notch differs, so the item returns.
    Screen other = notchedScreen(2, 500);
    other.frame = Rect(-1512, 0, 1512, 982);
    // The order of the list decides the result. The notch of the first screen starts at 500
    // instead of 662, so it does not match the remembered one, although the old screen is still
    // attached.
    mac.screens().setScreens({other, notchedScreen()});
    controller.applyMenuBarVisibility();
    EXPECT_EQ(controller.state(), State::shown);
}

TEST_F(MenuBarItemControllerTest, changingThePreferenceForgetsTheYieldAndRetestsTheItem) {
    placeButtonLeftOfNotch(0);
    controller.applyMenuBarVisibility();
    check();
    ASSERT_EQ(controller.state(), State::yielded);
    // The preference itself has not changed here; the call alone drops the remembered yield. The
    // button still touches the notch, so the next check makes the item yield again.
    controller.handlePreferenceChanged();
    EXPECT_EQ(controller.state(), State::shown);
    check();
    EXPECT_EQ(controller.state(), State::yielded);

    setPreference(false);
    controller.handlePreferenceChanged();
    EXPECT_EQ(controller.state(), State::hidden);
}

// Each call restarts the delay. At 0.15 after the third call, 0.35 after the first, nothing has
// happened yet; at 0.21 the single check has run. The steps thus hold only for a notchCheckDelay
// above 0.15 and no more than 0.21.
TEST_F(MenuBarItemControllerTest, aBurstOfScreenChangesRunsOneCheckAfterTheLast) {
    placeButtonLeftOfNotch(0);
    controller.applyMenuBarVisibility();
    mac.loop().advance(0.1);
    controller.applyMenuBarVisibility();
    mac.loop().advance(0.1);
    controller.applyMenuBarVisibility();
    mac.loop().advance(0.15);
    EXPECT_EQ(controller.state(), State::shown);
    mac.loop().advance(0.06);
    EXPECT_EQ(controller.state(), State::yielded);
    EXPECT_EQ(
        mac.log().countFormat("Removed the menu bar icon so it would not push status icons under the notch."),
        1u);
}

TEST_F(MenuBarItemControllerTest, aYieldClosesTheOpenPopoverFirst) {
    placeButtonLeftOfNotch(0);
    controller.applyMenuBarVisibility();
    shell.showMenuBarPopover(nullptr);
    // Clears what showing the item and popover recorded, so the list compared below holds only the
    // events of the yield, in their order.
    shell.events.clear();
    check();
    EXPECT_EQ(shell.events, (std::vector<std::string>{"popover closed", "status item removed"}));
}

TEST_F(MenuBarItemControllerTest, aDockRestartMakesTheItemAnewWithoutClosingThePopover) {
    controller.applyMenuBarVisibility();
    shell.showMenuBarPopover(nullptr);
    shell.events.clear();
    // The item is removed and shown again within the call, with no popover event between, and the
    // new item gets its own notch check.
    controller.handleDockRestart();
    EXPECT_EQ(shell.events, (std::vector<std::string>{"status item removed", "status item shown"}));
    EXPECT_TRUE(controller.hasPendingNotchCheck());
}

TEST_F(MenuBarItemControllerTest, withoutATrayTheShellBehavesAsWithTheItemHiddenAndSaysSoOnce) {
    shell.statusBarAvailable = false;
    controller.applyMenuBarVisibility();
    // The second call meets the same missing status bar but must not log the message again.
    controller.applyMenuBarVisibility();
    EXPECT_EQ(controller.state(), State::hidden);
    EXPECT_FALSE(controller.hasPendingNotchCheck());
    EXPECT_EQ(mac.log().count("No status bar is available; the menu bar icon cannot be shown.", "dock"), 1u);
}

TEST_F(MenuBarItemControllerTest, aTrayStartingAfterKorvaneGetsTheItemUnlessTheUserTurnedItOff) {
    shell.statusBarAvailable = false;
    controller.applyMenuBarVisibility();
    shell.startStatusBar();
    EXPECT_EQ(controller.state(), State::hidden) << "made on a later turn, not inside the announcement";
    // The announcement only queues the work; the item appears once the loop runs its pending turn.
    mac.loop().runPending();
    EXPECT_EQ(controller.state(), State::shown);
    EXPECT_TRUE(controller.hasPendingNotchCheck());
    shell.clickStatusItem();
    EXPECT_EQ(clicks, 1);

    // A tray that restarts takes back the item already made; nothing is made twice.
    shell.events.clear();
    shell.startStatusBar();
    mac.loop().runPending();
    EXPECT_TRUE(shell.events.empty());

    // The second half needs a Mac whose preference is false from the start: the status bar's
    // arrival must not override it.
    SimulatedMac fresh;
    fresh.shellHost().statusBarAvailable = false;
    fresh.userDefaults().standard().set("showMenuBarIcon", false);
    MenuBarItemController off(fresh.shellHost(), fresh.userDefaults().standard(), fresh.screens(),
                              fresh.loop(), [] {});
    off.applyMenuBarVisibility();
    fresh.shellHost().startStatusBar();
    fresh.loop().runPending();
    EXPECT_EQ(off.state(), State::hidden);
    EXPECT_FALSE(fresh.shellHost().hasStatusItem());
}

TEST_F(MenuBarItemControllerTest, anItemWithoutAButtonWindowOrScreenIsLeftAsItIs) {
    // Without a button frame there is nothing to compare with the notch, so the check leaves the
    // item shown rather than guess.
    shell.buttonFrame = std::nullopt;
    controller.applyMenuBarVisibility();
    check();
    EXPECT_EQ(controller.state(), State::shown);
    shell.buttonFrame = Rect(5000, 5000, 22, 22); // on no screen
    controller.applyMenuBarVisibility();
    check();
    EXPECT_EQ(controller.state(), State::shown);
}

} // namespace
