#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/NotificationCenter.hpp"
#include "Foundation/Scheduler.hpp"
#include "Platform/Accessibility.hpp"
#include "Platform/UserDefaults.hpp"
#include "Platform/Workspace.hpp"
#include "Services/NativeDockObserver.hpp"

namespace korvane {

class DockPreviewPresenter;

// Brings window previews to the system Dock's icons: follows the Dock's hovered application
// through its observer and asks the presenter to show or hide, while the user's preference asks
// for it and Accessibility is granted. Where there is no system Dock the observer never reports a
// hover, and the controller stays idle.
class NativeDockPreviewController {
public:
    static constexpr const char* preferenceKey = "enableNativeDockPreviews";
    static constexpr const char* nativeDockPreviewsPreferenceChanged = "nativeDockPreviewsPreferenceChanged";
    // Replacing the system Dock leaves no Dock to preview.
    static constexpr const char* replaceSystemDockKey = "replaceSystemDock";

    NativeDockPreviewController(Accessibility& accessibility, Workspace& workspace, Scheduler& loop,
                                UserDefaults& defaults, NotificationCenter& notifications,
                                DockPreviewPresenter& presenter);
    NativeDockPreviewController(const NativeDockPreviewController&) = delete;
    NativeDockPreviewController& operator=(const NativeDockPreviewController&) = delete;

    void startIfEnabled();
    // Starts when enabled, stops otherwise.
    void syncWithPreference();
    // Stops following the Dock and hides any popover at once, also one shown for an extra dock.
    void stop();

    bool isRunning() const { return observer_.isRunning(); }
    NativeDockObserver& observer() { return observer_; }

private:
    bool isEnabled() const;
    void handleDockHover(const RunningApplication& application, const Rect& iconRect);

    NativeDockObserver observer_;
    Scheduler& loop_;
    UserDefaults& defaults_;
    DockPreviewPresenter& presenter_;
    Cancellable preferenceObserver_;
    Cancellable permissionObserver_;
    LifetimeToken<NativeDockPreviewController> lifetime_{this};
};

} // namespace korvane
