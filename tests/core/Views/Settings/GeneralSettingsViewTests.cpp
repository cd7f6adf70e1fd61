/*
 * Checks the general settings page against simulated system services: the login item, the
 * permission monitors, the user defaults and the application's bundle information. Tests put a
 * service into some state, build a page or act on it, and then compare the page, the service and
 * the notifications posted. State may also change behind the page's back, and the page catches up
 * when the application becomes active or the page appears.
 */
#include "Services/AccessibilityPermissionMonitor.hpp"
#include "Services/ScreenCapturePermissionMonitor.hpp"
#include "SimulatedMac.hpp"
#include "Views/Settings/GeneralSettingsView.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

class GeneralSettingsViewTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    // The monitors and the defaults are taken from mac, so mac has to be declared before them.
    AccessibilityPermissionMonitor accessibility{mac.accessibility(), mac.workspace(),
                                                 mac.notificationCenter(), mac.scheduler()};
    ScreenCapturePermissionMonitor screenCapture{mac.screenCapture(), mac.workspace(),
                                                 mac.notificationCenter(), mac.scheduler()};
    UserDefaults& defaults = mac.userDefaults().standard();

    // Builds a new page on each call, so a test can set a service's state first and see what a
    // page reads when it is created.
    std::unique_ptr<GeneralSettingsView> make() {
        return std::make_unique<GeneralSettingsView>(
            GeneralSettingsView::Services{mac.loginItems(), defaults, mac.notificationCenter(), mac.bundle(),
                                          mac.workspace(), accessibility, screenCapture});
    }
    // Starts counting a notification and returns the counter's index in counts: 0 for the first
    // call, 1 for the second. The observer shares ownership of its counter, so the count stays
    // valid when the vector grows.
    int posted(const char* name) {
        auto count = std::make_shared<int>(0);
        observers.push_back(mac.notificationCenter().addObserver(name, [count] { ++*count; }));
        counts.push_back(count);
        return static_cast<int>(counts.size()) - 1;
    }
    std::vector<Cancellable> observers;
    std::vector<std::shared_ptr<int>> counts;
};

} // namespace

TEST_F(GeneralSettingsViewTest, LaunchAtLoginFollowsTheServiceAndKeepsItsPositionOnFailure) {
    struct Case {
        ServiceStatus status;
        bool on;
    };
    // Of the four states, enabled alone reads as on. An item still waiting for approval is shown
    // as off, though it has been registered.
    for (const auto& c : std::vector<Case>{{ServiceStatus::enabled, true},
                                           {ServiceStatus::requiresApproval, false},
                                           {ServiceStatus::notFound, false},
                                           {ServiceStatus::notRegistered, false}}) {
        mac.loginItems().mainApp = c.status;
        EXPECT_EQ(*make()->launchAtLogin, c.on);
    }

    mac.loginItems().mainApp = ServiceStatus::requiresApproval;
    auto page = make();
    page->setLaunchAtLogin(true);
    EXPECT_TRUE(*page->launchAtLogin);
    EXPECT_EQ(mac.loginItems().mainApp, ServiceStatus::enabled);

    // From here on the service refuses the change, so the page has to stay on.
    mac.loginItems().mainAppFailure = "Operation not permitted";
    std::vector<bool> shown;
    // Subscribing reports the present value at once, which is the first true in the list below.
    // The second comes from the failed change: the value is the same but is sent again, since the
    // control may already have moved.
    auto subscription = page->launchAtLogin.sink([&](bool on) { shown.push_back(on); });
    page->setLaunchAtLogin(false);
    EXPECT_TRUE(*page->launchAtLogin);
    EXPECT_EQ(shown, (std::vector<bool>{true, true})); // told to draw its old position again
    EXPECT_TRUE(mac.log().contains("Login item toggle failed: Operation not permitted.", "dock"));
}

TEST_F(GeneralSettingsViewTest, ActivationAndAppearanceReReadTheLoginItemAndThePermissions) {
    auto page = make();
    EXPECT_FALSE(*page->launchAtLogin);
    // The page is not told of this change; it reads the service again when the notification below
    // arrives.
    mac.loginItems().mainApp = ServiceStatus::enabled; // approved in the system's settings
    mac.notificationCenter().post(applicationDidBecomeActiveNotification);
    EXPECT_TRUE(*page->launchAtLogin);

    const int granted = posted(AccessibilityPermissionMonitor::permissionChangedNotification);
    mac.accessibility().trusted = true;
    // Appearing makes the monitor check the permission again. It goes from refused to granted, and
    // that one change is announced once.
    page->appear();
    EXPECT_TRUE(*accessibility.isGranted);
    EXPECT_EQ(*counts[granted], 1);

    // A page that has gone no longer listens.
    page.reset();
    mac.loginItems().mainApp = ServiceStatus::notRegistered;
    // No expectation follows: the point is that this notification reaches no callback of the
    // destroyed page.
    mac.notificationCenter().post(applicationDidBecomeActiveNotification);
}

TEST_F(GeneralSettingsViewTest, EachSwitchFlipIsStoredThenAnnouncedOnce) {
    auto page = make();
    EXPECT_TRUE(page->showMenuBarIcon());
    EXPECT_FALSE(page->enableNativeDockPreviews());
    const int menuBar = posted("menuBarIconPreferenceChanged");
    const int previews = posted("nativeDockPreviewsPreferenceChanged");
    bool storedFirst = false;
    observers.push_back(mac.notificationCenter().addObserver("menuBarIconPreferenceChanged", [&] {
        // Asks whether a value is present, not what it is, because boolForKey() gives false for a
        // missing key as well as for a stored false. An announcement sent before storing would
        // find nothing here.
        storedFirst = defaults.object("showMenuBarIcon").has_value();
    }));

    page->setShowMenuBarIcon(false);
    EXPECT_TRUE(storedFirst);
    EXPECT_FALSE(defaults.boolForKey("showMenuBarIcon"));
    page->setShowMenuBarIcon(true);
    EXPECT_EQ(*counts[menuBar], 2);
    page->setEnableNativeDockPreviews(true);
    EXPECT_TRUE(defaults.boolForKey("enableNativeDockPreviews"));
    EXPECT_EQ(*counts[previews], 1);
    // Still 2 after the previews switch was flipped, so each switch announces its own change and
    // not the other's.
    EXPECT_EQ(*counts[menuBar], 2);
}

TEST_F(GeneralSettingsViewTest, AboutShowsVersionBuildAndFourLinks) {
    auto page = make();
    EXPECT_EQ(page->appVersion(), "—");
    EXPECT_EQ(page->buildNumber(), "—");
    // The page was built before these entries were set, so it reads the bundle information when
    // asked and keeps no copy from its creation.
    mac.bundle().info["CFBundleShortVersionString"] = "1.4.2";
    mac.bundle().info["CFBundleVersion"] = "311";
    EXPECT_EQ(page->appVersion(), "1.4.2");
    EXPECT_EQ(page->buildNumber(), "311");

    // No made-up address: without the sites in the application information there is no link.
    EXPECT_TRUE(page->links().empty());
    mac.bundle().info["KorvaneProductSiteURL"] = "https://product.example/";
    mac.bundle().info["KorvaneMakerSiteURL"] = "file:///etc"; // no web address: left out
    // The two links left come from the product's site, so a bad address for one site does not take
    // away the links of the other.
    ASSERT_EQ(page->links().size(), 2u);
    mac.bundle().info["KorvaneMakerSiteURL"] = "https://maker.example";

    std::vector<std::string> titles;
    for (const auto& link : page->links()) {
        titles.push_back(link.title);
        EXPECT_EQ(link.url.scheme(), "https");
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Website", "Changelog", "Privacy Policy", "Terms"}));
    // The slash at the end of the configured address is dropped, so adding a path gives one slash
    // and not two, as in the changelog link.
    EXPECT_EQ(page->links()[0].url.absoluteString(), "https://product.example");
    EXPECT_EQ(page->links()[1].url.absoluteString(), "https://product.example/changelog");
    page->openLink(page->links()[3]);
    ASSERT_EQ(mac.workspace().openedUrls().size(), 1u);
    EXPECT_EQ(mac.workspace().openedUrls()[0].absoluteString(), "https://maker.example/terms");
}
