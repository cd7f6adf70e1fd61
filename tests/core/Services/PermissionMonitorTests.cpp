/*
 * Tests the two permission monitors, which publish whether a permission is granted and post a
 * notification when that changes. The simulated system changes its answer silently; a monitor
 * learns of it through a refresh, an application activation, a re-check after launch, or the poll
 * begun by a request. Tests move the loop's clock and count the pending timers to show when this
 * checking ends. A request also prompts the user and opens a Settings pane, with a second pane as
 * fallback.
 */
#include "Services/AccessibilityPermissionMonitor.hpp"
#include "Services/ScreenCapturePermissionMonitor.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

const std::string accessibilityPane =
    "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_Accessibility";
const std::string olderAccessibilityPane =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

class AccessibilityPermissionMonitorTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    int notifications = 0;
    // The counter is declared before the subscription that writes to it. The returned handle is
    // kept as a member so that the subscription lasts for the whole test.
    Cancellable observer = mac.notificationCenter().addObserver(
        AccessibilityPermissionMonitor::permissionChangedNotification, [this] { ++notifications; });

    // Monitors are made inside the tests and not held as a member, because a monitor takes its
    // first value from the trust at that moment. Call setTrusted first when a test needs to begin
    // granted.
    AccessibilityPermissionMonitor make() {
        return AccessibilityPermissionMonitor(mac.accessibility(), mac.workspace(), mac.notificationCenter(),
                                              mac.scheduler());
    }
    void setTrusted(bool trusted) { mac.accessibility().trusted = trusted; }
    std::size_t lines(const char* verdict) {
        return mac.log().count(std::string("Accessibility permission ") + verdict + ".", "dock");
    }
    std::vector<std::string> openedPanes() {
        std::vector<std::string> panes;
        for (const auto& url : mac.workspace().openedUrls()) {
            panes.push_back(url.absoluteString());
        }
        return panes;
    }
};

} // namespace

TEST_F(AccessibilityPermissionMonitorTest, OnlyAChangeIsPublishedLoggedAndPosted) {
    auto monitor = make();
    EXPECT_FALSE(*monitor.isGranted);
    int announced = 0;
    auto handle = monitor.isGranted.sink([&](bool) { ++announced; });
    // Refreshing with an unchanged answer must be silent: no published value, no notification and
    // no log line.
    for (int i = 0; i < 3; ++i) {
        monitor.refresh();
    }
    EXPECT_EQ(announced, 1); // the sink's first value only
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(mac.log().records().empty());

    setTrusted(true);
    monitor.refresh();
    // The second refresh finds nothing new, so the grant is logged once.
    monitor.refresh();
    EXPECT_TRUE(*monitor.isGranted);
    EXPECT_EQ(lines("granted"), 1u);

    // A revocation is published and posted like a grant, and starts no poll.
    setTrusted(false);
    monitor.refresh();
    EXPECT_EQ(lines("revoked"), 1u);
    // One notification for the grant and one for the revocation. The sink has counted three, as it
    // also received the starting value. The loop has not run, so all of this happens within
    // refresh itself.
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(announced, 3);
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
}

TEST_F(AccessibilityPermissionMonitorTest, StartsFromTheTrustAtConstructionAndRechecksOnEachActivation) {
    setTrusted(true);
    auto monitor = make();
    EXPECT_TRUE(*monitor.isGranted);
    EXPECT_EQ(notifications, 0);

    setTrusted(false);
    mac.notificationCenter().post(applicationDidBecomeActiveNotification);
    EXPECT_TRUE(*monitor.isGranted); // delivered on a later turn
    mac.loop().runPending();
    EXPECT_FALSE(*monitor.isGranted);
}

TEST_F(AccessibilityPermissionMonitorTest, AnActivationQueuedForAGoneMonitorDoesNothing) {
    {
        auto monitor = make();
        // The activation is queued while the monitor lives and delivered after the block has
        // destroyed it. Trust is switched on in between, so a refresh that still ran would find a
        // change and post it.
        mac.notificationCenter().post(applicationDidBecomeActiveNotification);
    }
    setTrusted(true);
    mac.loop().runPending();
    EXPECT_EQ(notifications, 0);
}

TEST_F(AccessibilityPermissionMonitorTest, RequestsPromptAndOpenSettingsEachTimeButPollOnce) {
    auto monitor = make();
    monitor.requestAccess();
    monitor.requestAccess();
    EXPECT_EQ(mac.accessibility().promptCount, 2);
    EXPECT_EQ(openedPanes(), (std::vector<std::string>{accessibilityPane, accessibilityPane}));
    // One poll and two one-second re-checks.
    EXPECT_EQ(mac.loop().pendingTimerCount(), 3u);
    // Both one-second re-checks are used up here, and the single poll remains.
    mac.loop().advance(1);
    EXPECT_EQ(mac.loop().pendingTimerCount(), 1u);

    // The poll is still alive after 6 s without a grant. It finds the grant within the next second
    // and then ends itself, leaving no timer.
    mac.loop().advance(5);
    setTrusted(true);
    mac.loop().advance(1);
    EXPECT_TRUE(*monitor.isGranted);
    EXPECT_EQ(lines("granted"), 1u);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
}

TEST_F(AccessibilityPermissionMonitorTest, ARequestWhileGrantedDoesNothing) {
    setTrusted(true);
    auto monitor = make();
    monitor.requestAccess();
    EXPECT_EQ(mac.accessibility().promptCount, 0);
    EXPECT_TRUE(mac.workspace().openedUrls().empty());
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
}

TEST_F(AccessibilityPermissionMonitorTest, SettingsFallBackToTheOlderPaneAndLogWhenNeitherOpens) {
    auto monitor = make();
    // A URL that fails to open is not listed among the opened ones, so just the older pane shows
    // up. A successful fallback is not logged as a failure.
    mac.workspace().unopenableUrls = {*Url::parse(accessibilityPane)};
    monitor.openSystemSettings();
    EXPECT_EQ(openedPanes(), (std::vector<std::string>{olderAccessibilityPane}));
    EXPECT_EQ(mac.log().count("Failed to open Accessibility privacy settings.", "dock"), 0u);

    mac.workspace().unopenableUrls.push_back(*Url::parse(olderAccessibilityPane));
    monitor.requestAccess();
    EXPECT_EQ(mac.log().count("Failed to open Accessibility privacy settings.", "dock"), 1u);
    EXPECT_EQ(mac.accessibility().promptCount, 1); // the prompt and the poll go on regardless
    // One poll and one re-check, both from the request; opening Settings alone started no timer.
    EXPECT_EQ(mac.loop().pendingTimerCount(), 2u);
}

TEST_F(AccessibilityPermissionMonitorTest, LaunchRechecksStopAtTheGrantOrAfterTheThird) {
    {
        setTrusted(true);
        auto granted = make();
        // With the permission already granted there is nothing to wait for, so no re-check is
        // scheduled.
        granted.refreshAfterLaunch();
        EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
    }
    setTrusted(false);
    auto monitor = make();
    monitor.refreshAfterLaunch();
    mac.loop().advance(1);
    // Trust arrives after the first re-check has passed, so the monitor still says no at 1.5 s and
    // learns of the grant at 2 s.
    setTrusted(true);
    mac.loop().advance(0.5);
    EXPECT_FALSE(*monitor.isGranted); // the second re-check falls at 2 s
    mac.loop().advance(0.5);
    EXPECT_TRUE(*monitor.isGranted);
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u); // the third never runs

    setTrusted(false);
    // The monitor still holds the earlier grant, so a refresh brings it back to not granted before
    // the re-checks are scheduled anew.
    monitor.refresh();
    monitor.refreshAfterLaunch();
    // The third re-check falls at 5 s: one timer is left at 4.5 s and none at 5 s. Without a grant
    // the series ends there and does not turn into a poll.
    mac.loop().advance(4.5);
    EXPECT_EQ(mac.loop().pendingTimerCount(), 1u);
    mac.loop().advance(0.5);
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
}

TEST(ScreenCapturePermissionMonitor, FollowsTheSamePatternWithTheQuickCheckAndTheOlderPaneFirst) {
    SimulatedMac mac;
    SimScreenCapture& capture = mac.screenCapture();
    int notifications = 0;
    auto observer = mac.notificationCenter().addObserver(
        ScreenCapturePermissionMonitor::permissionChangedNotification, [&] { ++notifications; });

    // This monitor is the shared instance and is not built by the test; its requests show up in
    // the capture and workspace of the mac declared above.
    ScreenCapturePermissionMonitor& monitor = ScreenCapturePermissionMonitor::shared();
    EXPECT_FALSE(*monitor.isGranted);
    capture.granted = true;
    EXPECT_TRUE(ScreenCapturePermissionMonitor::preflight(capture));
    EXPECT_FALSE(*monitor.isGranted); // the class-level check touches no state
    EXPECT_EQ(notifications, 0);
    capture.granted = false;

    monitor.requestAccess();
    monitor.requestAccess();
    EXPECT_EQ(capture.requestCount(), 2);
    ASSERT_EQ(mac.workspace().openedUrls().size(), 2u);
    EXPECT_EQ(mac.workspace().openedUrls()[0].absoluteString(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture");

    capture.granted = true;
    // Within one second the grant is noticed and all timers of both requests are gone.
    mac.loop().advance(1);
    EXPECT_TRUE(*monitor.isGranted);
    EXPECT_EQ(mac.log().count("Screen Recording permission granted.", "preview"), 1u);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
    // Once granted, a further request does not reach the system, so the count stays at two.
    monitor.requestAccess();
    EXPECT_EQ(capture.requestCount(), 2);

    mac.workspace().unopenableUrls = {
        *Url::parse("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"),
        *Url::parse(
            "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_ScreenCapture")};
    // Called directly, because requestAccess does nothing while the permission is granted. Both
    // panes fail, yet a single line is logged.
    monitor.openSystemSettings();
    EXPECT_EQ(mac.log().count("Failed to open Screen Recording privacy settings.", "preview"), 1u);
}
