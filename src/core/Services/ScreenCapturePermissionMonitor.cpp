/*
 * Hands the generic PermissionMonitor base what it needs for the screen recording permission: a
 * check, a request, log texts, a notification name and the settings addresses. The constructor
 * packs them into one Permission value, so the checking and watching are left to the base. The
 * shared instance is built from the current platform's facilities.
 */
#include "Services/ScreenCapturePermissionMonitor.hpp"

#include "Foundation/SharedInstance.hpp"
#include "Platform/Platform.hpp"

namespace korvane {

ScreenCapturePermissionMonitor& ScreenCapturePermissionMonitor::shared() {
    return SharedInstance<ScreenCapturePermissionMonitor>::get();
}

std::unique_ptr<ScreenCapturePermissionMonitor> ScreenCapturePermissionMonitor::makeShared() {
    Platform& platform = Platform::current();
    return std::make_unique<ScreenCapturePermissionMonitor>(
        platform.screenCapture(), platform.workspace(), platform.notificationCenter(), platform.scheduler());
}

bool ScreenCapturePermissionMonitor::preflight(const ScreenCapture& screenCapture) {
    return screenCapture.preflightScreenCaptureAccess();
}

// Both closures hold the ScreenCapture by reference, so it has to outlive the monitor. What the
// request returns is dropped, because the first closure is the one that reports the state. That
// closure goes through the static preflight(), so callers without a monitor get the same answer.
ScreenCapturePermissionMonitor::ScreenCapturePermissionMonitor(ScreenCapture& screenCapture,
                                                               Workspace& workspace,
                                                               NotificationCenter& notifications,
                                                               Scheduler& loop)
    : PermissionMonitor(Permission{
                            [&screenCapture] { return preflight(screenCapture); },
                            [&screenCapture] { (void)screenCapture.requestScreenCaptureAccess(); },
                            Logger::preview(),
                            "Screen Recording permission %s.",
                            permissionChangedNotification,
                            // The older pane's address first.
                            {"x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture",
                             "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_"
                             "ScreenCapture"},
                            "Failed to open Screen Recording privacy settings.",
                        },
                        workspace, notifications, loop) {}

} // namespace korvane
