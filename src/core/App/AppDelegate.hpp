#pragma once

#include "App/MenuBarItemController.hpp"
#include "Foundation/Cancellable.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Platform/Platform.hpp"
#include "Services/AccessibilityPermissionMonitor.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/DockSafetyNoticeCenter.hpp"
#include "Services/HotkeyEngine.hpp"
#include "Services/NativeDockPreviewController.hpp"
#include "Services/PresetManager.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/RurudeDezeManager.hpp"
#include "Services/ScreenCapturePermissionMonitor.hpp"
#include "Services/ScreenMonitor.hpp"
#include "Services/ScreenRecordingPermissionMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "Services/SystemDockReplacer.hpp"
#include "Views/DockPanelPool.hpp"
#include "Views/SettingsView.hpp"
#include "Views/WindowPreview/AltTabOverlayController.hpp"

#include <memory>
#include <optional>

namespace korvane {

class DockPanelFactory;
class DockPreviewPresenter;

// The application's one owner of every long-lived service. It builds each of them once, in a
// fixed order, when launching finishes; keeps them for the life of the process; owns the
// menu-bar item, the popover and the shell's windows; and runs a short clean-up at quit. No
// service refers back to it: it hears from the rest only through notifications, the item's
// click and the actions it hands to the popover and the onboarding view.
class AppDelegate {
public:
    enum class Phase { created, starting, running, quitting };

    // The distributed notification the system Dock posts after it restarted.
    static constexpr const char* dockDidRestartNotification = "com.apple.dock.didRestart";
    static constexpr const char* handsOffMigrationKey = "systemDockHandsOffMigrationV1";

    // `panels` puts dock panels on screen; `previews` shows window previews from the docks;
    // `switcherPanels` puts the window switcher on screen.
    AppDelegate(Platform& platform, DockPanelFactory& panels, DockPreviewPresenter& previews,
                AltTabOverlayPanelFactory& switcherPanels);
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;
    ~AppDelegate();

    // Starts start-up on the next turn of the main loop and returns at once.
    void applicationDidFinishLaunching();
    // The quit sequence; once only.
    void applicationWillTerminate();
    // Closing the settings or onboarding window never ends the program.
    static constexpr bool applicationShouldTerminateAfterLastWindowClosed() { return false; }

    // The item's click: opens the popover, or closes it when it is shown.
    void toggleMenuBar();
    // Shows the settings window; a window already open only comes forward.
    void openSettings(std::optional<SettingsView::Section> section = std::nullopt);

    Phase phase() const { return phase_; }
    DockRegistry* registry() const { return registry_.get(); }
    DockPanelPool* dockPanelPool() const { return dockPanelPool_.get(); }
    DockSafetyNoticeCenter* dockSafetyNoticeCenter() const { return dockSafetyNoticeCenter_.get(); }
    SystemDockReader* systemDockReader() const { return systemDockReader_.get(); }
    AccessibilityPermissionMonitor* accessibilityMonitor() const { return accessibilityMonitor_.get(); }
    RurudeDezeManager* snapManager() const { return snapManager_.get(); }
    NativeDockPreviewController* nativeDockPreviewController() const {
        return nativeDockPreviewController_.get();
    }

private:
    // Start-up, up to the registry's load, which waits for the legacy migration; `bootFromLoad`
    // continues it from there on a later turn.
    void boot();
    void bootFromLoad();
    void applySystemDockHandsOffMigration();
    void syncSystemDockIntegration();
    void syncAdvancedFeatures();
    // What the permission observers do: previews of the system dock follow a newly granted (or
    // withdrawn) permission, and Accessibility also governs the switcher, hot keys and panels.
    void syncSystemDockPreviews();
    void syncAfterAccessibilityChange();
    // The shell's observers, installed once at start-up in this order; each keeps its token.
    void observeAccessibilityPermission();
    void observeScreenCapturePermission();
    void observeMenuBarIconPreference();
    void observeMenuBarClearance();
    void observeDockRestart();
    // The observers of the system dock's preference and of failed saves, installed with them.
    void observeSystemDockReplacement();
    void observeSaveFailures();
    void showOnboarding();
    // Runs `work` on a later turn, as the delegate's observers do, unless the delegate is gone.
    std::function<void()> later(void (AppDelegate::*work)());

    Platform& platform_;
    DockPanelFactory& panels_;
    DockPreviewPresenter& previews_;
    AltTabOverlayPanelFactory& switcherPanels_;
    Phase phase_ = Phase::created;

    // In the order start-up makes them, so that each goes before what it refers to.
    std::unique_ptr<AccessibilityPermissionMonitor> accessibilityMonitor_;
    ScreenCapturePermissionMonitor* screenCaptureMonitor_ = nullptr;
    ScreenRecordingPermissionMonitor* screenRecordingMonitor_ = nullptr;
    AppIconOverrideStore* iconOverrideStore_ = nullptr;
    std::unique_ptr<RunningAppsMonitor> runningAppsMonitor_;
    std::unique_ptr<SystemDockReader> systemDockReader_;
    std::unique_ptr<SystemDockReplacer> systemDockReplacer_;
    std::unique_ptr<DockSafetyNoticeCenter> dockSafetyNoticeCenter_;
    std::unique_ptr<NativeDockPreviewController> nativeDockPreviewController_;
    std::unique_ptr<ScreenMonitor> screenMonitor_;
    std::unique_ptr<HotkeyEngine> hotkeyEngine_;
    std::unique_ptr<DockRegistry> registry_;
    std::unique_ptr<PresetManager> presetManager_;
    std::unique_ptr<RurudeDezeManager> snapManager_;
    std::unique_ptr<DockPanelPool> dockPanelPool_;
    std::unique_ptr<AltTabWindowSource> switcherWindows_;
    std::unique_ptr<AltTabOverlayController> altTabController_;
    std::unique_ptr<MenuBarItemController> menuBarItem_;
    Cancellable accessibilityObserver_;
    Cancellable screenCaptureObserver_;
    Cancellable menuBarIconObserver_;
    Cancellable menuBarClearanceObserver_;
    // The observers whose tokens nothing needs by name.
    std::vector<Cancellable> observers_;
    LifetimeToken<AppDelegate> lifetime_{this};
};

} // namespace korvane
