#include "Services/PermissionMonitor.hpp"

namespace korvane {
namespace {

// A grant takes effect without telling the application; checking once a second notices it soon
// after the user flips the switch, at the cost of one quick check.
constexpr double pollInterval = 1.0;
// The system's prompt and the settings page take a moment to appear and be answered.
constexpr double requestRecheckDelay = 1.0;

} // namespace

bool openFirstUrl(Workspace& workspace, const std::vector<std::string>& addresses) {
    for (const auto& address : addresses) {
        if (const auto url = Url::parse(address); url && workspace.openUrl(*url)) {
            return true;
        }
    }
    return false;
}

PermissionMonitor::PermissionMonitor(Permission permission, Workspace& workspace,
                                     NotificationCenter& notifications, Scheduler& loop)
    : isGranted(permission.check())
    , permission_(std::move(permission))
    , workspace_(workspace)
    , notifications_(notifications)
    , loop_(loop) {
    refresh();
    activation_ = notifications_.addObserver(
        applicationDidBecomeActiveNotification,
        lifetime_.guardLater(loop, [](PermissionMonitor& self) { self.refresh(); }));
}

void PermissionMonitor::refresh() {
    const bool granted = permission_.check();
    if (granted == *isGranted) {
        return;
    }
    isGranted = granted;
    permission_.logger.notice(permission_.changeFormat, granted ? "granted" : "revoked");
    notifications_.post(permission_.changedNotification);
    if (granted) {
        stopPolling();
    }
}

void PermissionMonitor::requestAccess() {
    refresh();
    if (*isGranted) {
        return;
    }
    permission_.request();
    openSystemSettings();
    startPolling();
    recheckAfter(requestRecheckDelay, [this] { refresh(); });
}

void PermissionMonitor::openSystemSettings() {
    if (!openFirstUrl(workspace_, permission_.settingsAddresses)) {
        permission_.logger.error(permission_.settingsFailure);
    }
}

void PermissionMonitor::recheckAfter(double seconds, std::function<void()> work) {
    const std::uint64_t id = nextRecheck_++;
    rechecks_[id] = loop_.after(seconds, [this, id, work = std::move(work)] {
        // Keep the work alive while it runs: erasing the handle below may destroy the timer.
        const auto run = work;
        rechecks_.erase(id);
        run();
    });
}

void PermissionMonitor::startPolling() {
    if (pollTimer_.isActive()) {
        return;
    }
    pollTimer_ = loop_.every(pollInterval, [this] { refresh(); });
}

void PermissionMonitor::stopPolling() {
    pollTimer_.cancel();
}

} // namespace korvane
