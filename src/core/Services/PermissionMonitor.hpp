#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Logger.hpp"
#include "Foundation/NotificationCenter.hpp"
#include "Foundation/Published.hpp"
#include "Foundation/Scheduler.hpp"
#include "Platform/Workspace.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvane {

// Posted on the default notification centre each time the application becomes active.
inline constexpr const char* applicationDidBecomeActiveNotification =
    "NSApplicationDidBecomeActiveNotification";

// Opens the first address that forms a URL and that the workspace opens; false when none does.
bool openFirstUrl(Workspace& workspace, const std::vector<std::string>& addresses);

// Follows one user-granted permission as a plain yes or no: re-checks it on every activation of
// the application, asks the system for it, opens its System Settings page and then polls until
// the grant arrives. Every change is published, logged and posted.
class PermissionMonitor {
public:
    // What tells one permission apart from another.
    struct Permission {
        // The platform's quick check.
        std::function<bool()> check;
        // Asks the system for the permission (it may prompt the user).
        std::function<void()> request;
        const Logger& logger;
        // Logged on every change with "granted" or "revoked".
        std::string changeFormat;
        // Posted on the default notification centre on every change.
        std::string changedNotification;
        // The permission's System Settings page, tried in this order.
        std::vector<std::string> settingsAddresses;
        // Logged when no address opens.
        std::string settingsFailure;
    };

    PermissionMonitor(const PermissionMonitor&) = delete;
    PermissionMonitor& operator=(const PermissionMonitor&) = delete;
    virtual ~PermissionMonitor() = default;

    // Re-reads the permission; a change is published, logged and posted, and a grant ends the poll.
    void refresh();
    // Unless granted: asks the system, opens System Settings, polls every second and re-checks
    // once a second later.
    void requestAccess();
    void openSystemSettings();

    // The last answer of the quick check the monitor took in.
    Published<bool> isGranted;

protected:
    PermissionMonitor(Permission permission, Workspace& workspace, NotificationCenter& notifications,
                      Scheduler& loop);

    // Runs `work` once after `seconds`; each call has its own delay, dropped with the monitor.
    void recheckAfter(double seconds, std::function<void()> work);

private:
    void startPolling();
    void stopPolling();

    Permission permission_;
    Workspace& workspace_;
    NotificationCenter& notifications_;
    Scheduler& loop_;
    Cancellable activation_;
    Cancellable pollTimer_;
    std::map<std::uint64_t, Cancellable> rechecks_;
    std::uint64_t nextRecheck_ = 1;
    // Activations queued for a later turn do nothing once the monitor has gone.
    LifetimeToken<PermissionMonitor> lifetime_{this};
};

} // namespace korvane
