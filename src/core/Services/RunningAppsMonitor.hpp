#pragma once

#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Published.hpp"
#include "Foundation/Url.hpp"
#include "Models/DockConfiguration.hpp"
#include "Platform/Workspace.hpp"
#include "Utilities/StandardizedUrlSet.hpp"

#include <set>
#include <vector>

namespace korvane {

// The bundle locations of the running regular applications (the program itself excluded),
// re-published after every launch, quit, activation, hide and unhide.
class RunningAppsMonitor {
public:
    RunningAppsMonitor(Workspace& workspace, Scheduler& loop);
    RunningAppsMonitor(const RunningAppsMonitor&) = delete;
    RunningAppsMonitor& operator=(const RunningAppsMonitor&) = delete;

    void refresh();
    // The running applications a dock shows beside its items: those not already shown, by name.
    std::vector<Url> runningApps(const DockConfiguration& dock, const StandardizedUrlSet& alreadyShown) const;

    // Announced at every refresh, changed or not.
    Published<std::set<Url>> runningBundleURLs;

private:
    // Refreshes after each launch, quit, activation, hide and unhide.
    void bindWorkspace(Scheduler& loop);

    Workspace& workspace_;
    std::vector<Cancellable> observers_;
    // Refreshes queued by observers do nothing once the monitor has gone.
    LifetimeToken<RunningAppsMonitor> lifetime_{this};
};

} // namespace korvane
