/*
 * Supplies the trust check, the prompt and the settings links that the base PermissionMonitor
 * works with, and adds ways to re-read the permission at chosen moments. isGranted holds the
 * published answer, and refresh() is what brings it up to date. Refreshing after launch starts a
 * chain of timed passes, each scheduled by the one before, which ends at a grant or when the
 * delays run out.
 */
#include "Services/AccessibilityPermissionMonitor.hpp"

#include <array>

namespace korvane {
namespace {

// A grant given just before launch can take a few seconds to reach a new process; these waits
// look again soon, then less often.
constexpr std::array<double, 3> launchRecheckDelays{0.5, 1.5, 3.0};

} // namespace

AccessibilityPermissionMonitor::AccessibilityPermissionMonitor(Accessibility& accessibility,
                                                               Workspace& workspace,
                                                               NotificationCenter& notifications,
                                                               Scheduler& loop)
    : PermissionMonitor(
          Permission{
              [&accessibility] { return accessibility.isProcessTrusted(); },
              [&accessibility] { (void)accessibility.isProcessTrustedWithPrompt(); },
              Logger::dock(),
              "Accessibility permission %s.",
              permissionChangedNotification,
              {"x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_Accessibility",
               "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"},
              "Failed to open Accessibility privacy settings.",
          },
          workspace, notifications, loop)
    , accessibility_(accessibility) {}

void AccessibilityPermissionMonitor::refreshAfterLaunch() {
    refresh();
    if (!*isGranted) {
        recheckAfterLaunch(0);
    }
}

void AccessibilityPermissionMonitor::refreshIfNeeded() {
    if (accessibility_.isProcessTrusted() != *isGranted) {
        refresh();
    }
}

void AccessibilityPermissionMonitor::recheckAfterLaunch(std::size_t pass) {
    // Each wait counts from the previous pass, so the passes fall at 0.5, 0.5 + 1.5 = 2 and 2 + 3
    // = 5 seconds.
    recheckAfter(launchRecheckDelays[pass], [this, pass] {
        refresh();
        // Pass 2 is the last: 2 + 1 is not below 3, so the index never leaves the array.
        if (!*isGranted && pass + 1 < launchRecheckDelays.size()) {
            recheckAfterLaunch(pass + 1);
        }
    });
}

} // namespace korvane
