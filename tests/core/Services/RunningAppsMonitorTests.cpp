/*
 * Runs RunningAppsMonitor against a simulated workspace and a run loop that the test turns by
 * hand. SetUp fills the workspace before a test builds its monitor, because the first set of
 * bundle URLs is read at construction. Later workspace events just queue a refresh, so subscribers
 * hear nothing until runPending. The refresh also decides whether the shared thumbnail cache is
 * emptied, and runningApps picks a dock's extras from the same workspace.
 */
#include "Services/RunningAppsMonitor.hpp"
#include "Services/ThumbnailCache.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;
using Policy = RunningApplication::ActivationPolicy;

namespace {

RunningApplication app(std::int32_t pid, const std::string& path, Policy policy = Policy::regular) {
    RunningApplication application;
    application.processIdentifier = pid;
    application.bundleUrl = Url::fileUrl(path, true);
    application.activationPolicy = policy;
    return application;
}

std::vector<std::string> names(const std::vector<Url>& urls) {
    std::vector<std::string> out;
    for (const auto& url : urls) {
        out.push_back(url.lastPathComponent());
    }
    return out;
}

class RunningAppsMonitorTest : public ::testing::Test {
protected:
    SimulatedMac mac;
    SimWorkspace& workspace = mac.workspace();

    void SetUp() override {
        // One application per reason to be listed or left out: Mail is the ordinary case, Korvane
        // is the monitor's own application, and the other two have policies other than regular.
        workspace.running = {app(10, "/Applications/Mail.app"), app(11, "/Applications/Korvane.app"),
                             app(12, "/Applications/Menu Agent.app", Policy::accessory),
                             app(13, "/usr/libexec/daemon", Policy::prohibited)};
        // Without a bundle URL there is nothing to put in the published set, so this one must be
        // passed over.
        RunningApplication noBundle;
        noBundle.processIdentifier = 14;
        workspace.running.push_back(noBundle);
    }
    void fillThumbnails() { ThumbnailCache::shared().store(1, Image(), mac.loop().now()); }
};

} // namespace

TEST_F(RunningAppsMonitorTest, ListsRegularApplicationsButNotItself) {
    RunningAppsMonitor monitor(workspace, mac.scheduler());
    EXPECT_EQ(*monitor.runningBundleURLs, (std::set<Url>{Url::fileUrl("/Applications/Mail.app", true)}));
}

TEST_F(RunningAppsMonitorTest, EveryWorkspaceEventRepublishesOnALaterTurn) {
    RunningAppsMonitor monitor(workspace, mac.scheduler());
    int announcements = 0;
    // The sink is called once on subscribing with the current value, so the count is already 1
    // before the first event.
    auto handle = monitor.runningBundleURLs.sink([&](const auto&) { ++announcements; });
    fillThumbnails();

    workspace.activate(10);
    workspace.hide(10);
    workspace.unhide(10);
    EXPECT_EQ(announcements, 1); // nothing inside the notification
    mac.loop().runPending();
    // One call on subscribing plus one for each of the three events: refreshes queued in the same
    // turn are not merged.
    EXPECT_EQ(announcements, 4);                     // equal sets are announced too
    EXPECT_EQ(ThumbnailCache::shared().count(), 1u); // but the thumbnails stay

    // Here the set itself changes, from Mail alone to Mail and Notes, and that is what empties the
    // thumbnail cache. Quitting Notes below does the same.
    workspace.launch(app(20, "/Applications/Notes.app"));
    mac.loop().runPending();
    EXPECT_EQ(monitor.runningBundleURLs->size(), 2u);
    EXPECT_EQ(ThumbnailCache::shared().count(), 0u);

    fillThumbnails();
    workspace.quit(20);
    mac.loop().runPending();
    EXPECT_EQ(monitor.runningBundleURLs->size(), 1u);
    EXPECT_EQ(ThumbnailCache::shared().count(), 0u);
}

TEST_F(RunningAppsMonitorTest, APendingRefreshOfAGoneMonitorDoesNothing) {
    {
        RunningAppsMonitor monitor(workspace, mac.scheduler());
        // The refresh queued here outlives the monitor, which ends with this block. The test
        // passes if running it later, after one more launch, touches nothing that is gone.
        workspace.activate(10);
    }
    workspace.launch(app(21, "/Applications/Notes.app"));
    mac.loop().runPending();
    SUCCEED();
}

TEST_F(RunningAppsMonitorTest, ExtrasAreTheUnshownOnesSortedByNameIgnoringCase) {
    // Lower-case names are mixed in because a plain byte comparison would put "Mail.app" before
    // "calendar.app". The ".." path standardizes to /Applications/Notes.app, so it has to match
    // the shown URL below.
    workspace.running = {app(1, "/Applications/safari.app"), app(2, "/Applications/Mail.app"),
                         app(3, "/Applications/calendar.app"),
                         app(4, "/Applications/Utilities/../Notes.app")};
    RunningAppsMonitor monitor(workspace, mac.scheduler());
    DockConfiguration dock({.name = "Work"});
    const StandardizedUrlSet shown{Url::fileUrl("/Applications/Notes.app", true)};
    EXPECT_EQ(names(monitor.runningApps(dock, shown)),
              (std::vector<std::string>{"calendar.app", "Mail.app", "safari.app"}));
    // With nothing shown, all four count as extras; switching the dock's option off then gives
    // none, whatever is running.
    EXPECT_EQ(monitor.runningApps(dock, {}).size(), 4u);
    dock.showUnpinnedRunningApps = false;
    EXPECT_TRUE(monitor.runningApps(dock, {}).empty());
}
