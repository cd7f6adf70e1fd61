#pragma once

#include "Platform/Accessibility.hpp"
#include "Services/PermissionMonitor.hpp"

namespace korvane {

// Whether the user lets the application control the computer through Accessibility (Window
// Snap, the switcher, previews over the system Dock); asks for it and watches for the grant.
class AccessibilityPermissionMonitor : public PermissionMonitor {
public:
    static constexpr const char* permissionChangedNotification = "accessibilityPermissionChanged";

    AccessibilityPermissionMonitor(Accessibility& accessibility, Workspace& workspace,
                                   NotificationCenter& notifications, Scheduler& loop);

    // refresh(), then, unless granted, up to three re-checks about 0.5 s, 2 s and 5 s later.
    void refreshAfterLaunch();
    // Re-reads trust only when the system's answer differs from the published one, so callers
    // about to act on the permission can bring the monitor in step first without a spurious post.
    void refreshIfNeeded();

private:
    void recheckAfterLaunch(std::size_t pass);

    Accessibility& accessibility_;
};

} // namespace korvane
