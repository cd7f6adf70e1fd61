/*
 * Drives ScreenRecordingPermissionMonitor through grants, refusals and visits to System Settings
 * on a simulated Mac. A refresh only queues a probe, so the loop has to turn before the status can
 * be read. The probe starts with the quick check and, where that grants on a recent enough system,
 * asks for real content; a count of visits tells a plain denial from a stale grant. Requests for
 * access also start a poll on the loop's clock, so tests let it run out before they judge a single
 * probe.
 */
#include "Services/PermissionMonitor.hpp"
#include "Services/ScreenRecordingPermissionMonitor.hpp"
#include "Services/ThumbnailCache.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;
using Status = ScreenRecordingPermissionMonitor::Status;

namespace {

const std::string newerPane =
    "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_ScreenCapture";
const std::string olderPane = "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";

class ScreenRecordingPermissionMonitorTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    SimScreenCapture& capture = mac.screenCapture();
    int notifications = 0;
    // Subscribed before a test first reaches the monitor, so a notification from the very first
    // probe would be counted too. It writes to the counter above, which must therefore be declared
    // first.
    Cancellable observer = mac.notificationCenter().addObserver(
        ScreenRecordingPermissionMonitor::permissionChangedNotification, [this] { ++notifications; });

    // The shared monitor after its first probe.
    ScreenRecordingPermissionMonitor& started() {
        auto& monitor = ScreenRecordingPermissionMonitor::shared();
        mac.loop().runPending();
        return monitor;
    }
    // Gives the status after one fresh probe; without turning the loop it would still be the old
    // one.
    Status probed(ScreenRecordingPermissionMonitor& monitor) {
        monitor.refresh();
        mac.loop().runPending();
        return *monitor.status;
    }
    // Visits System Settings `count` times and lets the poll run out.
    void visitSettings(ScreenRecordingPermissionMonitor& monitor, int count) {
        for (int i = 0; i < count; ++i) {
            monitor.requestAccess();
        }
        // The poll lasts sixty seconds at most, so one more leaves no timer that could add probes
        // later in the test.
        mac.loop().advance(61);
    }
};

} // namespace

TEST(ScreenRecordingPermissionMonitor, TheVerdictWeighsTheQuickCheckTheLiveTestAndTheVisits) {
    // The inputs of one verdict: what the quick check says, what the content request delivers, how
    // many visits were made, and on which system.
    struct Case {
        const char* what;
        bool quickCheck;
        std::optional<std::string> contentError;
        std::vector<SCDisplay> displays;
        int visits;
        OperatingSystemVersion system;
        Status verdict;
    };
    const std::vector<SCDisplay> one{SCDisplay{1}};
    const OperatingSystemVersion sonoma{14, 0, 0};
    const OperatingSystemVersion ventura{13, 6, 0};
    // Each pair of neighbours differs in little, to pin the limits: an empty display list is as
    // bad as an error, two visits still mean a plain denial and three mean a stale grant. On macOS
    // 13 the same error and empty list do not matter, since content is not requested there.
    const Case cases[] = {
        {"granted and content delivered", true, std::nullopt, one, 0, sonoma, Status::granted},
        {"granted but no display listed", true, std::nullopt, {}, 0, sonoma, Status::needsRelaunch},
        {"granted but the framework fails", true, "The operation could not be completed", one, 0, sonoma,
         Status::needsRelaunch},
        {"denied, no visit", false, std::nullopt, one, 0, sonoma, Status::denied},
        {"denied after two visits", false, std::nullopt, one, 2, sonoma, Status::denied},
        {"denied after three visits", false, std::nullopt, one, 3, sonoma, Status::staleGrant},
        {"macOS 13: the quick check alone",
         true,
         "The operation could not be completed",
         {},
         0,
         ventura,
         Status::granted},
        {"macOS 13, denied after three visits", false, std::nullopt, one, 3, ventura, Status::staleGrant},
    };
    for (const auto& c : cases) {
        // A new Mac for each case, with its version set before the monitor is fetched, so that one
        // case's visits do not count in the next.
        SimulatedMac mac;
        mac.application().version = c.system;
        auto& monitor = ScreenRecordingPermissionMonitor::shared();
        mac.loop().runPending();
        for (int i = 0; i < c.visits; ++i) {
            monitor.requestAccess();
        }
        mac.loop().advance(61);
        // Set after the visits and the end of their poll, so the one refresh below is what turns
        // these values into the verdict.
        mac.screenCapture().granted = c.quickCheck;
        mac.screenCapture().contentError = c.contentError;
        mac.screenCapture().displays = c.displays;
        monitor.refresh();
        mac.loop().runPending();
        EXPECT_EQ(*monitor.status, c.verdict) << c.what;
        EXPECT_EQ(monitor.isGranted(), c.verdict == Status::granted) << c.what;
        if (c.system < sonoma) {
            EXPECT_TRUE(mac.screenCapture().contentRequests().empty()) << c.what;
        }
    }
}

TEST_F(ScreenRecordingPermissionMonitorTest, AChangeIsLoggedDropsTheWindowCachesAndIsPosted) {
    auto& monitor = started();
    EXPECT_EQ(*monitor.status, Status::denied); // the first probe finds no permission: nothing to tell
    EXPECT_TRUE(mac.log().records().empty());
    EXPECT_EQ(notifications, 0);

    // Puts one picture in the cache so that emptying it can be seen.
    ThumbnailCache::shared().store(1, Image(), mac.loop().now());
    capture.granted = true;
    EXPECT_EQ(probed(monitor), Status::granted);
    EXPECT_EQ(mac.log().count("Screen Recording permission: granted.", "preview"), 1u);
    EXPECT_EQ(ThumbnailCache::shared().count(), 0u);
    EXPECT_EQ(notifications, 1);
    // Two probes have run but there is one request: while the quick check denies, no content is
    // asked for.
    ASSERT_EQ(capture.contentRequests().size(), 1u);
    EXPECT_TRUE(capture.contentRequests()[0].excludingDesktopWindows);
    EXPECT_FALSE(capture.contentRequests()[0].onScreenWindowsOnly);

    // The cache is filled again to show that a probe with an unchanged answer neither empties it
    // nor posts.
    ThumbnailCache::shared().store(1, Image(), mac.loop().now());
    EXPECT_EQ(probed(monitor), Status::granted);
    EXPECT_EQ(ThumbnailCache::shared().count(), 1u);
    EXPECT_EQ(notifications, 1);

    // The quick check still grants, so the failed content request makes this a grant that needs a
    // relaunch. That counts as a change and is posted, and the cause is logged as well.
    capture.contentError = "The user declined TCCs";
    EXPECT_EQ(probed(monitor), Status::needsRelaunch);
    EXPECT_TRUE(mac.log().contains("Screen Recording permission: granted (relaunch required).", "preview"));
    EXPECT_TRUE(mac.log().contains("Screen Recording probe failed: The user declined TCCs.", "preview"));
    EXPECT_EQ(notifications, 2);
}

TEST_F(ScreenRecordingPermissionMonitorTest, OneProbeAtATimeServesEveryRefresh) {
    capture.granted = true;
    auto& monitor = ScreenRecordingPermissionMonitor::shared();
    monitor.refresh();
    monitor.refresh();
    // Becoming active also asks for a probe. It joins the two refreshes above, and together they
    // lead to a single content request.
    mac.notificationCenter().post(applicationDidBecomeActiveNotification);
    mac.loop().runPending();
    EXPECT_EQ(capture.contentRequests().size(), 1u);
    EXPECT_EQ(*monitor.status, Status::granted);

    mac.notificationCenter().post(applicationDidBecomeActiveNotification);
    mac.loop().runPending();
    EXPECT_EQ(capture.contentRequests().size(), 2u); // a new probe once the last one finished
}

TEST_F(ScreenRecordingPermissionMonitorTest, TheSystemIsAskedOncePerUserAccount) {
    auto& monitor = started();
    monitor.requestAccess();
    EXPECT_EQ(capture.requestCount(), 1);
    // The fact that the system was asked is kept in the user defaults, not just in the monitor, so
    // it outlasts the object.
    EXPECT_TRUE(mac.userDefaults().standard().boolForKey("screenRecordingHasPrompted"));
    monitor.requestAccess();
    EXPECT_EQ(capture.requestCount(), 1);
    // Both requests opened the settings; the system's own prompt was limited to the first.
    ASSERT_EQ(mac.workspace().openedUrls().size(), 2u);
    EXPECT_EQ(mac.workspace().openedUrls()[1].absoluteString(), newerPane);

    // A later launch remembers.
    ScreenRecordingPermissionMonitor later(capture, mac.workspace(), mac.userDefaults().standard(),
                                           mac.notificationCenter(), mac.scheduler(), mac.application());
    mac.loop().runPending();
    // A second monitor over the same defaults finds the mark and does not prompt, but the settings
    // still open for the third time.
    later.requestAccess();
    EXPECT_EQ(capture.requestCount(), 1);
    EXPECT_EQ(mac.workspace().openedUrls().size(), 3u);
}

TEST_F(ScreenRecordingPermissionMonitorTest, RequestsPollOnceASecondForAMinuteAtMost) {
    auto& monitor = started();
    monitor.requestAccess();
    monitor.requestAccess();
    mac.loop().runPending();
    // The second request must not start a second timer next to the first.
    EXPECT_EQ(mac.loop().pendingTimerCount(), 1u);
    capture.granted = true;
    // The error holds the status at needsRelaunch. A full grant would end the poll early and the
    // limit of a minute could not be seen.
    capture.contentError = "Not yet";
    // One probe a second gives 59 requests. The five seconds after that add just one, because the
    // poll stops at 60.
    mac.loop().advance(59);
    EXPECT_EQ(capture.contentRequests().size(), 59u);
    EXPECT_EQ(*monitor.status, Status::needsRelaunch);
    mac.loop().advance(5);
    EXPECT_EQ(capture.contentRequests().size(), 60u);
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);

    // A grant ends the poll at once and forgets the visits.
    monitor.requestAccess();
    monitor.requestAccess();
    // With the error gone the next tick finds a full grant, so one second is enough to stop the
    // timer.
    capture.contentError.reset();
    mac.loop().advance(1);
    EXPECT_EQ(*monitor.status, Status::granted);
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
    monitor.requestAccess(); // granted: no visit counted
    capture.granted = false;
    EXPECT_EQ(probed(monitor), Status::denied);
    // Four visits were made before the grant. If they still counted, two more would give a stale
    // grant, so a plain denial shows that counting began again. The third visit below then reaches
    // the limit.
    visitSettings(monitor, 2);
    EXPECT_EQ(probed(monitor), Status::denied);
    visitSettings(monitor, 1);
    EXPECT_EQ(probed(monitor), Status::staleGrant);
    EXPECT_TRUE(mac.log().contains("Screen Recording permission: stale grant (toggle off/on in Settings).",
                                   "preview"));
}

TEST_F(ScreenRecordingPermissionMonitorTest, SettingsTryTheNewerPaneFirstAndAFailureStillCountsTheVisit) {
    auto& monitor = started();
    // Makes the newer address fail, so the older one is tried next. The failed attempt does not
    // appear among the opened URLs, which is why there is just one.
    mac.workspace().unopenableUrls = {*Url::parse(newerPane)};
    monitor.openSystemSettings();
    ASSERT_EQ(mac.workspace().openedUrls().size(), 1u);
    EXPECT_EQ(mac.workspace().openedUrls()[0].absoluteString(), olderPane);

    // Now neither address opens. Each visit logs one failure, and all three still count towards
    // the stale grant.
    mac.workspace().unopenableUrls.push_back(*Url::parse(olderPane));
    visitSettings(monitor, 3);
    EXPECT_EQ(mac.log().count("Failed to open Screen Recording privacy settings.", "preview"), 3u);
    EXPECT_EQ(probed(monitor), Status::staleGrant);
}

TEST_F(ScreenRecordingPermissionMonitorTest, WorkQueuedForAGoneMonitorIsDropped) {
    // Granted on purpose: any probe that still ran would leave a content request behind.
    capture.granted = true;
    {
        ScreenRecordingPermissionMonitor monitor(capture, mac.workspace(), mac.userDefaults().standard(),
                                                 mac.notificationCenter(), mac.scheduler(),
                                                 mac.application());
        // Leaves a poll and a probe waiting when the monitor is destroyed at the end of the block.
        monitor.requestAccess();
        mac.notificationCenter().post(applicationDidBecomeActiveNotification);
    }
    // Long enough for two ticks of the poll, had its timer survived.
    mac.loop().advance(2);
    EXPECT_TRUE(capture.contentRequests().empty());
    EXPECT_EQ(mac.loop().pendingTimerCount(), 0u);
}

TEST_F(ScreenRecordingPermissionMonitorTest, RelaunchOpensANewInstanceAndQuits) {
    // Both effects are expected without another turn of the loop: a new instance is opened, and
    // the running one is told to quit once.
    started().relaunchApp();
    EXPECT_EQ(mac.workspace().openedApplications().size(), 1u);
    EXPECT_EQ(mac.application().terminateCount(), 1);
}
