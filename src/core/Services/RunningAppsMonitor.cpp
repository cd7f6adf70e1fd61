/*
 * Keeps the set of bundle locations of running regular applications in step with the workspace and
 * picks from it the extras a dock shows. The constructor reads the list once and then subscribes;
 * a notification queues a refresh on the loop, which rebuilds the whole set. Docks are answered
 * from the last published set, so they see a launch or quit only after the queued refresh has run.
 */
#include "Services/RunningAppsMonitor.hpp"

#include "Services/ThumbnailCache.hpp"
#include "Utilities/LocalizedCompare.hpp"

#include <algorithm>

namespace korvane {
namespace {

// The program's own bundle, recognised by its file name.
constexpr const char* ownBundleName = "Korvane.app";

} // namespace

RunningAppsMonitor::RunningAppsMonitor(Workspace& workspace, Scheduler& loop) : workspace_(workspace) {
    refresh();
    bindWorkspace(loop);
}

void RunningAppsMonitor::bindWorkspace(Scheduler& loop) {
    for (const char* name :
         {WorkspaceNotification::didLaunchApplication, WorkspaceNotification::didTerminateApplication,
          WorkspaceNotification::didActivateApplication, WorkspaceNotification::didHideApplication,
          WorkspaceNotification::didUnhideApplication}) {
        workspace_
            // Refresh after the notification has been delivered, reading the list then.
            .addObserver(name, lifetime_.guardLater(loop, [](RunningAppsMonitor& self) { self.refresh(); }))
            .store(observers_);
    }
}

void RunningAppsMonitor::refresh() {
    std::set<Url> urls;
    for (const auto& app : workspace_.runningApplications()) {
        if (app.bundleUrl && app.activationPolicy == RunningApplication::ActivationPolicy::regular &&
            app.bundleUrl->lastPathComponent() != ownBundleName) {
            // Two processes of one bundle share a single entry, since this is a set.
            urls.insert(*app.bundleUrl);
        }
    }
    // Compared before the move empties urls. Activating or hiding an application usually leaves
    // the set equal, and the thumbnails then stay cached.
    const bool changed = urls != *runningBundleURLs;
    runningBundleURLs = std::move(urls);
    if (changed) {
        ThumbnailCache::shared().invalidateAll();
    }
}

std::vector<Url> RunningAppsMonitor::runningApps(const DockConfiguration& dock,
                                                 const StandardizedUrlSet& alreadyShown) const {
    if (!dock.showUnpinnedRunningApps) {
        return {};
    }
    std::vector<Url> extras;
    for (const auto& url : *runningBundleURLs) {
        if (!alreadyShown.contains(url)) {
            extras.push_back(url);
        }
    }
    // Names that compare equal keep the set's own order, so their places do not change between
    // calls.
    std::stable_sort(extras.begin(), extras.end(), [this](const Url& a, const Url& b) {
        return localizedCaseInsensitiveCompare(workspace_.applicationName(a), workspace_.applicationName(b)) <
               0;
    });
    return extras;
}

} // namespace korvane
