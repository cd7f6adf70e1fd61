#pragma once

#include "Platform/ScreenCapture.hpp"
#include "Services/PermissionMonitor.hpp"

#include <memory>

namespace korvane {

// Whether the platform's quick check lets the application record the screen, as a plain yes or
// no; asks for the permission and watches for the grant.
class ScreenCapturePermissionMonitor : public PermissionMonitor {
public:
    static constexpr const char* permissionChangedNotification = "screenCapturePermissionChanged";

    static ScreenCapturePermissionMonitor& shared();
    static std::unique_ptr<ScreenCapturePermissionMonitor> makeShared();
    // The quick check alone, without touching any monitor; never prompts.
    static bool preflight(const ScreenCapture& screenCapture);

    ScreenCapturePermissionMonitor(ScreenCapture& screenCapture, Workspace& workspace,
                                   NotificationCenter& notifications, Scheduler& loop);
};

} // namespace korvane
