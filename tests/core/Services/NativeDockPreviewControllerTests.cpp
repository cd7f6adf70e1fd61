/*
 * Checks how the controller joins two preferences, the accessibility permission and the Dock
 * observer to a preview presenter. Preference and permission changes arrive as notifications and
 * make it start or stop; hover callbacks are turned into presenter calls on a later turn of the
 * loop. The presenter here records the calls, so tests count shows, scheduled hides and immediate
 * hides without any window.
 */
#include "../Views/DockPanelFixture.hpp"
#include "Services/AccessibilityPermissionMonitor.hpp"
#include "Services/NativeDockPreviewController.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;
using korvane::testing::RecordingPreviewPresenter;

namespace {

// The controller is declared last because it is built from the members above it and has to be
// destroyed before them.
class NativeDockPreviewControllerTest : public ::testing::Test {
protected:
    void SetUp() override { mac.accessibility().trusted = true; }

    // The controller reacts on a later turn of the loop, so the pending work is run before a test
    // looks at the result.
    void post(const char* name) {
        mac.notificationCenter().post(name);
        mac.loop().runPending();
    }

    UserDefaults& defaults() { return mac.userDefaults().standard(); }

    SimulatedMac mac;
    RecordingPreviewPresenter presenter;
    NativeDockPreviewController controller{
        mac.accessibility(),           mac.workspace(),          mac.loop(),
        mac.userDefaults().standard(), mac.notificationCenter(), presenter};
};

TEST_F(NativeDockPreviewControllerTest, StartsOnlyWhenThePreferenceIsATrueBooleanAndTheDockIsNotReplaced) {
    struct Case {
        const char* name;
        // An empty optional leaves the key out of the defaults, which is a different case from
        // storing false.
        std::optional<PropertyValue> enable;
        std::optional<PropertyValue> replace;
        bool starts;
    };
    // The stored type matters: the number 1 and the text "YES" do not start it, although the
    // platform's usual Boolean reading of defaults would accept both.
    const Case cases[] = {
        {"absent", std::nullopt, std::nullopt, false},
        {"on", true, std::nullopt, true},
        {"on, the Dock replaced", true, true, false},
        {"on, replacing off", true, false, true},
        {"a number is not a Boolean", std::int64_t{1}, std::nullopt, false},
        {"a text is not a Boolean", std::string("YES"), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one controller and one set of defaults, so it is stopped and both keys
        // are removed; otherwise a case would inherit the state of the one before.
        controller.stop();
        defaults().remove(NativeDockPreviewController::preferenceKey);
        defaults().remove(NativeDockPreviewController::replaceSystemDockKey);
        if (c.enable) {
            defaults().set(NativeDockPreviewController::preferenceKey, *c.enable);
        }
        if (c.replace) {
            defaults().set(NativeDockPreviewController::replaceSystemDockKey, *c.replace);
        }
        controller.startIfEnabled();
        EXPECT_EQ(controller.isRunning(), c.starts);
    }
}

TEST_F(NativeDockPreviewControllerTest, HoversShowBesideTheIconAndLeavingOrNoBundleSchedulesAHide) {
    RunningApplication safari;
    safari.processIdentifier = 300;
    safari.bundleUrl = Url::fileUrl("/Applications/Safari.app", true);
    safari.localizedName = "Safari";
    const Rect icon(300, 1050, 64, 70);
    // Calls the observer's callback by hand, so neither a Dock nor a running observer is needed.
    // The item shown is made from the application's bundle URL and its name.
    controller.observer().onDockItemHovered(safari, icon);
    EXPECT_TRUE(presenter.shownBesideSystemDock.empty()) << "delivered on a later turn";
    mac.loop().runPending();
    ASSERT_EQ(presenter.shownBesideSystemDock.size(), 1U);
    EXPECT_EQ(presenter.shownBesideSystemDock[0].item.kind, DockItem::Kind::app(*safari.bundleUrl));
    EXPECT_EQ(presenter.shownBesideSystemDock[0].item.label(), "Safari");
    EXPECT_EQ(presenter.shownBesideSystemDock[0].anchor, icon);

    // Without a bundle URL there is no application item to show, so the hover schedules a hide
    // instead. The unhover schedules another, which makes two, and the number of shows stays at
    // one.
    RunningApplication bare;
    bare.processIdentifier = 301;
    controller.observer().onDockItemHovered(bare, icon);
    controller.observer().onDockItemUnhovered();
    mac.loop().runPending();
    EXPECT_EQ(presenter.shownBesideSystemDock.size(), 1U);
    EXPECT_EQ(presenter.hidesScheduled, 2);
}

TEST_F(NativeDockPreviewControllerTest, SwitchingThePreferenceOffStopsAndHidesAnyPopover) {
    defaults().set(NativeDockPreviewController::preferenceKey, true);
    post(NativeDockPreviewController::nativeDockPreviewsPreferenceChanged);
    EXPECT_TRUE(controller.isRunning());
    defaults().set(NativeDockPreviewController::preferenceKey, false);
    post(NativeDockPreviewController::nativeDockPreviewsPreferenceChanged);
    EXPECT_FALSE(controller.isRunning());
    // Exactly one hide over both posts: switching off hides at once, and switching on hides
    // nothing.
    EXPECT_EQ(presenter.hides, 1);
}

TEST_F(NativeDockPreviewControllerTest, WithoutAccessibilityItWaitsForTheGrant) {
    mac.accessibility().trusted = false;
    defaults().set(NativeDockPreviewController::preferenceKey, true);
    post(NativeDockPreviewController::nativeDockPreviewsPreferenceChanged);
    EXPECT_FALSE(controller.isRunning());
    mac.accessibility().trusted = true;
    // The preference is already on, so the permission notification alone has to make the
    // controller try again.
    post(AccessibilityPermissionMonitor::permissionChangedNotification);
    EXPECT_TRUE(controller.isRunning());
}

} // namespace
