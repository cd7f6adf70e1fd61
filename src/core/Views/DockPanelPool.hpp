#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/NotificationCenter.hpp"
#include "Foundation/Uuid.hpp"
#include "Models/DockConfiguration.hpp"
#include "Platform/UserDefaults.hpp"
#include "Platform/Workspace.hpp"
#include "Services/ScreenMonitor.hpp"
#include "Views/DockPanelController.hpp"
#include "Views/DockPanelServices.hpp"

#include <map>
#include <memory>
#include <vector>

namespace korvane {

class DockRegistry;
class RunningAppsMonitor;
class SystemDockReader;

// Keeps one panel controller per configured dock and all of them in step with the registry's
// docks, the running applications, the system Dock's pinned applications, the displays,
// application and Space switches, the installed applications' entries, and a visibility re-check
// every 0.25 s. One pool exists, made
// at start-up. Main loop only.
class DockPanelPool {
public:
    // Seconds between visibility re-checks: a full-screen window or Show Desktop is followed
    // within a quarter second even when no notification announced it.
    static constexpr double visibilityInterval = 0.25;

    DockPanelPool(DockRegistry& registry, RunningAppsMonitor& runningApps, SystemDockReader& systemDock,
                  DockPanelServices services, Workspace& workspace, NotificationCenter& distributedCenter,
                  UserDefaults& standardDefaults);
    // With the installed platform's facilities.
    DockPanelPool(DockRegistry& registry, RunningAppsMonitor& runningApps, SystemDockReader& systemDock,
                  DockPanelFactory& panels, DockPreviewPresenter& previews);
    DockPanelPool(const DockPanelPool&) = delete;
    DockPanelPool& operator=(const DockPanelPool&) = delete;
    ~DockPanelPool();

    // Brings the controllers in line with `docks`: vanished docks closed first, then known docks
    // updated and new ones created (and shown when their display is attached), in list order.
    void reconcile(const std::vector<DockConfiguration>& docks);
    // Hands every controller its dock's current record again.
    void relayoutAllPanels();
    void refreshAllDesktopVisibility();
    // After a display change: shows the docks whose display is present, hides those whose display
    // is gone, lays out the rest again.
    void handleScreenChange(const ScreenMonitor::ScreenMap& screenMap);
    // Follows the system Dock's preferences only while some dock mirrors it.
    void syncSystemDockTracking(const std::vector<DockConfiguration>& docks);

    const std::map<Uuid, std::unique_ptr<DockPanelController>>& controllers() const { return controllers_; }

private:
    void bindToRegistry();
    void bindToRunningApps();
    void bindToSystemDock();
    void bindToScreenMonitor();
    void bindToWorkspaceEvents(Workspace& workspace, NotificationCenter& distributedCenter);
    void startVisibilityGuard();
    bool isDisplayAttached(const DockConfiguration& dock) const;
    const DockConfiguration* registeredDock(const Uuid& id) const;

    std::map<Uuid, std::unique_ptr<DockPanelController>> controllers_;
    DockRegistry& registry_;
    RunningAppsMonitor& runningApps_;
    SystemDockReader& systemDock_;
    DockPanelServices services_;
    UserDefaults& standardDefaults_;
    std::vector<Cancellable> cancellables_;
    std::vector<Cancellable> workspaceObservers_;
    Cancellable spaceChangeObserver_;
    Cancellable visibilityTimer_;
    LifetimeToken<DockPanelPool> lifetime_{this};
};

} // namespace korvane
