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

private:
    void recheckAfterLaunch(std::size_t pass);
};

} // namespace korvane
