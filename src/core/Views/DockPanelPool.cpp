/*
 * Keeps one panel controller for each dock in the registry and passes on to them what happens
 * around them. A new list of docks goes through reconcile(), which closes, updates or creates
 * controllers. Changes in the running applications, the system Dock or the application entries lay
 * all docks out again from their registered records. Application switches, Space changes and a
 * timer only have full-screen hiding checked again. Attached and detached displays show or hide
 * the docks tied to them.
 */
#include "Views/DockPanelPool.hpp"

#include "Foundation/FileTimeBatch.hpp"
#include "Foundation/Logger.hpp"
#include "Platform/Platform.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "Utilities/DesktopVisibility.hpp"

#include <algorithm>
#include <set>

namespace korvane {
namespace {

constexpr const char* activeSpaceDidChangeNotification = "com.apple.spaces.activeSpaceDidChange";

bool anyShowsSystemDockApps(const std::vector<DockConfiguration>& docks) {
    return std::any_of(docks.begin(), docks.end(), [](const auto& d) { return d.showsSystemDockApps(); });
}

} // namespace

DockPanelPool::DockPanelPool(DockRegistry& registry, RunningAppsMonitor& runningApps,
                             SystemDockReader& systemDock, DockPanelServices services, Workspace& workspace,
                             NotificationCenter& distributedCenter, UserDefaults& standardDefaults)
    : registry_(registry)
    , runningApps_(runningApps)
    , systemDock_(systemDock)
    , services_(std::move(services))
    , standardDefaults_(standardDefaults) {
    DesktopVisibility::startMonitoringIfNeeded();
    bindToRegistry();
    bindToRunningApps();
    bindToSystemDock();
    bindToScreenMonitor();
    bindToWorkspaceEvents(workspace, distributedCenter);
    startVisibilityGuard();
}

// Takes the workspace, the distributed notifications and the defaults from the current platform;
// the other constructor lets the caller supply them.
DockPanelPool::DockPanelPool(DockRegistry& registry, RunningAppsMonitor& runningApps,
                             SystemDockReader& systemDock, DockPanelFactory& panels,
                             DockPreviewPresenter& previews)
    : DockPanelPool(registry, runningApps, systemDock, DockPanelServices::current(panels, previews),
                    Platform::current().workspace(), Platform::current().distributedNotificationCenter(),
                    Platform::current().userDefaults().standard()) {}

DockPanelPool::~DockPanelPool() {
    // The screen monitor outlives the pool: its callback must not reach a pool that has gone.
    registry_.screenMonitor().onScreensChanged = nullptr;
}

void DockPanelPool::bindToRegistry() {
    registry_.docks
        .sink(services_.loop,
              lifetime_.guard([](DockPanelPool& self, const std::vector<DockConfiguration>& docks) {
                  self.reconcile(docks);
              }))
        .store(cancellables_);
}

void DockPanelPool::bindToRunningApps() {
    // Every publication lays every dock out again, changed set or not: an activation is one too.
    runningApps_.runningBundleURLs
        .sink(services_.loop,
              lifetime_.guard([](DockPanelPool& self, const std::set<Url>&) { self.relayoutAllPanels(); }))
        .store(cancellables_);
}

void DockPanelPool::bindToSystemDock() {
    systemDock_.persistentAppURLs
        .sink(services_.loop, lifetime_.guard([](DockPanelPool& self, const std::vector<Url>&) {
            // Asks the registry as it is when the change arrives, so a dock added or edited in the
            // meantime counts. If no dock shows these applications, the layout pass is skipped.
            if (anyShowsSystemDockApps(*self.registry_.docks)) {
                self.relayoutAllPanels();
            }
        }))
        .store(cancellables_);
}

void DockPanelPool::bindToScreenMonitor() {
    registry_.screenMonitor().onScreensChanged = lifetime_.guard(
        [](DockPanelPool& self, const ScreenMonitor::ScreenMap& map) { self.handleScreenChange(map); });
}

void DockPanelPool::bindToWorkspaceEvents(Workspace& workspace, NotificationCenter& distributedCenter) {
    // Each handler only schedules the re-check: it runs after the notification has been handled.
    const auto refreshLater =
        lifetime_.guardLater(services_.loop, [](DockPanelPool& self) { self.refreshAllDesktopVisibility(); });
    workspace.addObserver(WorkspaceNotification::didActivateApplication, refreshLater)
        .store(workspaceObservers_);
    workspace.addObserver(WorkspaceNotification::didDeactivateApplication, refreshLater)
        .store(workspaceObservers_);
    spaceChangeObserver_ = distributedCenter.addObserver(activeSpaceDidChangeNotification, refreshLater);
    // Entries installed, replaced or removed: the docks take their new names and icons at once.
    workspace
        .addObserver(
            WorkspaceNotification::didChangeApplicationEntries,
            lifetime_.guardLater(services_.loop, [](DockPanelPool& self) { self.relayoutAllPanels(); }))
        .store(workspaceObservers_);
}

void DockPanelPool::startVisibilityGuard() {
    // The timer's work already runs on a turn of its own: handing it on to a later turn would
    // wake the loop a second time at every tick.
    visibilityTimer_ = services_.loop.every(
        visibilityInterval, lifetime_.guard([](DockPanelPool& self) { self.refreshAllDesktopVisibility(); }));
}

void DockPanelPool::reconcile(const std::vector<DockConfiguration>& docks) {
    std::set<Uuid> ids;
    for (const auto& dock : docks) {
        ids.insert(dock.id());
    }
    // Comes before the controllers are touched, because new and updated docks read their rows from
    // systemDock_.
    syncSystemDockTracking(docks);
    // Going from docks A and B to B and C closes A here; the second loop then updates B and
    // creates C. The iterator advances either by hand or through erase(), since erasing
    // invalidates the one in use.
    for (auto it = controllers_.begin(); it != controllers_.end();) {
        if (ids.contains(it->first)) {
            ++it;
            continue;
        }
        // Closed explicitly while still in the map; the controller's destructor then finds no
        // panel and does nothing more.
        it->second->close();
        it = controllers_.erase(it);
    }
    for (const auto& dock : docks) {
        if (const auto it = controllers_.find(dock.id()); it != controllers_.end()) {
            it->second->update(dock);
            continue;
        }
        // The controller is created even if the display is missing. It has no panel then, but
        // handleScreenChange() finds it in the map and can show it once the display is attached.
        auto& controller = controllers_[dock.id()] =
            std::make_unique<DockPanelController>(dock, registry_, runningApps_, systemDock_, services_);
        if (isDisplayAttached(dock)) {
            controller->show();
        }
    }
}

bool DockPanelPool::isDisplayAttached(const DockConfiguration& dock) const {
    // A dock that names no display can go on whichever one screenForPanel() picks, so it counts as
    // attached.
    if (!dock.screenUUID) {
        return true;
    }
    if (registry_.screenMonitor().screen(*dock.screenUUID)) {
        return true;
    }
    Logger::dock().info("Dock '%s' not shown — display %s is not connected.", dock.name, *dock.screenUUID);
    return false;
}

void DockPanelPool::syncSystemDockTracking(const std::vector<DockConfiguration>& docks) {
    // Uses the list being reconciled. One dock showing the system Dock's applications is enough to
    // keep tracking on, and so is the setting alone; it goes off when neither holds.
    systemDock_.setTrackingActive(standardDefaults_.boolForKey("replaceSystemDock") ||
                                  anyShowsSystemDockApps(docks));
}

// The pointer leads into the registry's own list and holds only until that list changes, so
// callers use it at once and do not store it. It is null for a dock the registry no longer has.
const DockConfiguration* DockPanelPool::registeredDock(const Uuid& id) const {
    const auto& docks = *registry_.docks;
    const auto it = std::find_if(docks.begin(), docks.end(), [&](const auto& d) { return d.id() == id; });
    return it == docks.end() ? nullptr : &*it;
}

void DockPanelPool::relayoutAllPanels() {
    // Docks often share items: each item's file is looked at once for all of them.
    const FileTimeBatch batch;
    for (auto& [id, controller] : controllers_) {
        // A controller whose dock has left the registry is passed over; reconcile() closes it when
        // the new list arrives.
        if (const DockConfiguration* dock = registeredDock(id)) {
            controller->update(*dock);
        }
    }
}

void DockPanelPool::refreshAllDesktopVisibility() {
    for (auto& [id, controller] : controllers_) {
        // Works on the record each controller already holds, so it needs no lookup in the registry
        // and costs little enough for the timer.
        controller->refreshDesktopVisibility();
    }
}

void DockPanelPool::handleScreenChange(const ScreenMonitor::ScreenMap& screenMap) {
    for (auto& [id, controller] : controllers_) {
        const DockConfiguration* dock = registeredDock(id);
        if (dock == nullptr) {
            continue;
        }
        if (!dock->screenUUID) {
            // A dock tied to no display stays in view and is laid out again, since the display it
            // was on may be gone or have changed its size.
            controller->relayout();
        } else if (screenMap.contains(*dock->screenUUID)) {
            // Also reached for a dock that was never hidden, as the map lists all attached
            // displays and not just new ones. show() creates a panel only if there is none and
            // otherwise lays out the existing one.
            controller->show();
            Logger::dock().info("Dock '%s' restored — display %s reconnected.", dock->name,
                                *dock->screenUUID);
        } else {
            // Hides instead of closing, so the controller and its panel are still there when the
            // display comes back.
            controller->hide();
            Logger::dock().info("Dock '%s' hidden — display %s disconnected.", dock->name, *dock->screenUUID);
        }
    }
}

} // namespace korvane
