/*
 * Brings the application's services up over separate turns of the main loop, keeps them in step
 * with permissions and preferences, and winds them down at quit. boot() makes the base services
 * and posts bootFromLoad(), which fills the registry and builds the dock panels, switcher and
 * menu-bar item on top of it. Notifications then come back as posted calls, several of them into
 * the same sync functions start-up runs. Those functions use the service pointers without a null
 * test, so they rely on the order in bootFromLoad(). phase_ records how far this has come and
 * holds back work that a quit has overtaken.
 */
#include "App/AppDelegate.hpp"

#include "Foundation/Logger.hpp"
#include "Services/Analytics.hpp"
#include "Services/CrashReporter.hpp"
#include "Views/DockPreviewPresenter.hpp"
#include "Views/MenuBarView.hpp"
#include "Views/OnboardingView.hpp"
#include "Views/SaveFailureAlert.hpp"
#include "Views/WindowPreview/SharedAltTabWindowSource.hpp"

#include <algorithm>

namespace korvane {
namespace {

// A platform that names no Application Support folder must not stop start-up: the services get
// an empty path, which they read as "no folder" (nothing read, written or deleted), and the load
// step then fails the usual way, so the shell still comes up.
std::filesystem::path dataFolderOrNone() {
    try {
        return DockRegistry::appSupportURL();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

// Only keeps the references, so the four objects must outlive the delegate; the services
// themselves wait for boot().
AppDelegate::AppDelegate(Platform& platform, DockPanelFactory& panels, DockPreviewPresenter& previews,
                         AltTabOverlayPanelFactory& switcherPanels)
    : platform_(platform), panels_(panels), previews_(previews), switcherPanels_(switcherPanels) {}

// Members go in reverse order of declaration: lifetime_ first, which turns guarded callbacks into
// nothing, then the observer tokens, then the services those callbacks reach. A new member that
// calls back into the delegate has to respect that order.
AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    // Posted rather than called, so the caller finishes its own construction first: KorvaneApp
    // calls this from its constructor, before the main loop runs.
    platform_.scheduler().post(lifetime_.guard([](AppDelegate& self) { self.boot(); }));
}

// The phase is tested when the work runs, not when the notification arrives. A permission change
// posted just before a quit therefore finds Phase::quitting on its turn and does not restart the
// switcher or previews that the quit sequence has stopped.
std::function<void()> AppDelegate::later(void (AppDelegate::*work)()) {
    return lifetime_.guardLater(platform_.scheduler(), [work](AppDelegate& self) {
        if (self.phase_ != Phase::quitting) {
            (self.*work)();
        }
    });
}

void AppDelegate::boot() {
    phase_ = Phase::starting;
    Logger::dock().notice("Korvane launching.");
    accessibilityMonitor_ = std::make_unique<AccessibilityPermissionMonitor>(
        platform_.accessibility(), platform_.workspace(), platform_.notificationCenter(),
        platform_.scheduler());
    // These three are shared instances the delegate only points to, which is why they are raw
    // pointers and are not released with it.
    screenCaptureMonitor_ = &ScreenCapturePermissionMonitor::shared();
    screenRecordingMonitor_ = &ScreenRecordingPermissionMonitor::shared();
    iconOverrideStore_ = &AppIconOverrideStore::shared();
    runningAppsMonitor_ = std::make_unique<RunningAppsMonitor>(platform_.workspace(), platform_.scheduler());
    systemDockReader_ =
        std::make_unique<SystemDockReader>(platform_.distributedNotificationCenter(), platform_.scheduler());
    UserDefaults& standard = platform_.userDefaults().standard();
    // Asked for once and handed to both the Dock replacer and the registry, so the two work from
    // the same folder, or both from the empty path.
    const std::filesystem::path dataFolder = dataFolderOrNone();
    systemDockReplacer_ = std::make_unique<SystemDockReplacer>(
        dataFolder, "com.apple.dock", standard, platform_.userDefaults(), platform_.childProcesses(),
        platform_.loginItems(), platform_.application());
    dockSafetyNoticeCenter_ = std::make_unique<DockSafetyNoticeCenter>();
    CrashReporter::shared().startIfAuthorised();
    // The order from here follows the references: the registry takes the screen monitor, the
    // preset manager takes the registry and the hot-key engine, and the snap manager takes the
    // registry and the accessibility monitor.
    screenMonitor_ = std::make_unique<ScreenMonitor>(platform_.screens(), platform_.notificationCenter());
    hotkeyEngine_ = std::make_unique<HotkeyEngine>(platform_.hotKeys(), platform_.scheduler());
    registry_ = std::make_unique<DockRegistry>(*screenMonitor_, dataFolder, platform_.scheduler(), standard);
    presetManager_ = std::make_unique<PresetManager>(*registry_, *hotkeyEngine_, platform_.workspace(),
                                                     platform_.scheduler());
    snapManager_ = std::make_unique<RurudeDezeManager>(*registry_, *accessibilityMonitor_,
                                                       RurudeDezeManager::Facilities::of(platform_));
    // Loading waits for the legacy migration: the loop turns once before it, as it would while
    // start-up awaits it, so a quit can arrive in between.
    platform_.scheduler().post(lifetime_.guard([](AppDelegate& self) {
        // A quit that arrived between the two turns has moved the phase to quitting; loading then
        // would build panels and observers after the clean-up had already run.
        if (self.phase_ == Phase::starting) {
            self.bootFromLoad();
        }
    }));
}

void AppDelegate::bootFromLoad() {
    try {
        registry_->loadFromDisk();
    } catch (const std::exception& error) {
        // What was not loaded stays empty for this run; nothing on disk is touched.
        Logger::persistence().error("Failed to load config: %s.", error.what());
        CrashReporter::shared().captureError(error, std::map<std::string, Json>{{"phase", "boot"}});
    }
    // Has to come before the preview controller and the sync below, which work from the
    // preferences it switches off.
    applySystemDockHandsOffMigration();
    // Made before syncSystemDockIntegration(), which dereferences it.
    nativeDockPreviewController_ = std::make_unique<NativeDockPreviewController>(
        platform_.accessibility(), platform_.workspace(), platform_.scheduler(),
        platform_.userDefaults().standard(), platform_.notificationCenter(), previews_);
    syncSystemDockIntegration();
    dockSafetyNoticeCenter_->post(systemDockReplacer_->checkForSafetyNoticesOnLaunch());
    dockPanelPool_ = std::make_unique<DockPanelPool>(*registry_, *runningAppsMonitor_, *systemDockReader_,
                                                     panels_, previews_);
    switcherWindows_ = std::make_unique<SharedAltTabWindowSource>(*screenCaptureMonitor_);
    altTabController_ = std::make_unique<AltTabOverlayController>(
        platform_.accessibility(), platform_.eventMonitors(), platform_.screens(), *screenCaptureMonitor_,
        switcherPanels_, *switcherWindows_);
    // Needs the switcher controller and the panel pool made just above, and the registry's presets
    // and docks as loaded.
    syncAdvancedFeatures();
    nativeDockPreviewController_->startIfEnabled();
    observeSystemDockReplacement();
    // Made before the observers that call it: the icon preference, screen change and Dock restart
    // handlers use menuBarItem_ without testing it.
    menuBarItem_ = std::make_unique<MenuBarItemController>(
        platform_.shellHost(), platform_.userDefaults().standard(), platform_.screens(),
        platform_.scheduler(), lifetime_.guard([](AppDelegate& self) { self.toggleMenuBar(); }));
    observeAccessibilityPermission();
    observeScreenCapturePermission();
    observeMenuBarIconPreference();
    observeMenuBarClearance();
    menuBarItem_->applyMenuBarVisibility();
    observeDockRestart();
    observeSaveFailures();
    accessibilityMonitor_->refreshAfterLaunch();
    if (!platform_.userDefaults().standard().boolForKey(OnboardingView::completedKey)) {
        showOnboarding();
    }
    Logger::dock().notice("Korvane boot complete.");
    // Set last, because KorvaneApp opens Settings for a later start only in this phase; until then
    // it answers that the request cannot be met yet.
    phase_ = Phase::running;
    Analytics::trackSoon(Analytics::Event::appLaunched);
}

// On the first start the marker is false, so both preferences are switched off and the marker is
// set. On a later start that reads the marker as true, it returns at once and the user's own
// choices since then stand.
void AppDelegate::applySystemDockHandsOffMigration() {
    UserDefaults& defaults = platform_.userDefaults().standard();
    if (defaults.boolForKey(handsOffMigrationKey)) {
        return;
    }
    defaults.set(SystemDockReplacer::preferenceKey, false);
    defaults.set(NativeDockPreviewController::preferenceKey, false);
    defaults.set(handsOffMigrationKey, true);
    Logger::dock().notice("Applied one-time macOS Dock hands-off migration.");
}

// Runs at start-up and again whenever the replacement preference changes. Hiding the Dock is no
// longer offered, so a preference found on is put back to off before the restore step.
void AppDelegate::syncSystemDockIntegration() {
    if (systemDockReplacer_->isEnabled()) {
        platform_.userDefaults().standard().set(SystemDockReplacer::preferenceKey, false);
        Logger::dock().notice("Hide macOS Dock was removed — restoring the system Dock.");
    }
    const auto& docks = *registry_->docks;
    // One dock that shows the system Dock's apps is enough to keep the reader tracking; with no
    // docks at all, any_of gives false and tracking stops.
    systemDockReader_->setTrackingActive(
        std::any_of(docks.begin(), docks.end(),
                    [](const DockConfiguration& dock) { return dock.showsSystemDockApps(); }));
    systemDockReplacer_->restoreIfNeededOnLaunch();
    nativeDockPreviewController_->syncWithPreference();
}

// Runs at start-up and again after each Accessibility change, so each of the three calls must bear
// being repeated. Hot keys and panels are brought in line with what the registry holds at that
// moment.
void AppDelegate::syncAdvancedFeatures() {
    (void)altTabController_->start();
    presetManager_->rebindHotkeys(*registry_->presets);
    dockPanelPool_->reconcile(*registry_->docks);
}

void AppDelegate::syncSystemDockPreviews() {
    nativeDockPreviewController_->syncWithPreference();
}

void AppDelegate::syncAfterAccessibilityChange() {
    syncSystemDockPreviews();
    syncAdvancedFeatures();
}

void AppDelegate::observeAccessibilityPermission() {
    accessibilityObserver_ = platform_.notificationCenter().addObserver(
        AccessibilityPermissionMonitor::permissionChangedNotification,
        later(&AppDelegate::syncAfterAccessibilityChange));
}

// Screen capture touches only the previews here, so unlike an Accessibility change it leaves hot
// keys and panels alone.
void AppDelegate::observeScreenCapturePermission() {
    screenCaptureObserver_ = platform_.notificationCenter().addObserver(
        ScreenCapturePermissionMonitor::permissionChangedNotification,
        later(&AppDelegate::syncSystemDockPreviews));
}

void AppDelegate::observeMenuBarIconPreference() {
    menuBarIconObserver_ = platform_.notificationCenter().addObserver(
        GeneralSettingsView::menuBarIconPreferenceChanged,
        lifetime_.guardLater(platform_.scheduler(),
                             [](AppDelegate& self) { self.menuBarItem_->handlePreferenceChanged(); }));
}

void AppDelegate::observeMenuBarClearance() {
    menuBarClearanceObserver_ = platform_.notificationCenter().addObserver(
        screenParametersChangedNotification,
        lifetime_.guardLater(platform_.scheduler(),
                             [](AppDelegate& self) { self.menuBarItem_->applyMenuBarVisibility(); }));
}

void AppDelegate::observeDockRestart() {
    // Listens on the distributed centre, since this notification comes from the Dock's own process
    // and not from within korvane.
    observers_.push_back(platform_.distributedNotificationCenter().addObserver(
        dockDidRestartNotification, lifetime_.guardLater(platform_.scheduler(), [](AppDelegate& self) {
            self.menuBarItem_->handleDockRestart();
        })));
}

void AppDelegate::observeSystemDockReplacement() {
    observers_.push_back(platform_.notificationCenter().addObserver(
        systemDockReplacementPreferenceChanged, later(&AppDelegate::syncSystemDockIntegration)));
}

void AppDelegate::observeSaveFailures() {
    // A failed save is only logged where it happens: the user hears of it here, a failure at the
    // load included, on a later turn so that no save waits on the alert.
    observers_.push_back(registry_->saveFailure.sink(
        platform_.scheduler(),
        [&dialogs = platform_.dialogs()](const std::optional<DockRegistry::SaveFailure>& failure) {
            // The value is optional, and an empty one means there is no failure to show. The
            // callback holds the platform's dialogs rather than the delegate, so it needs no
            // lifetime guard.
            if (failure) {
                dialogs.showAlert(saveFailureAlert(*failure));
            }
        }));
}

void AppDelegate::toggleMenuBar() {
    ShellHost& host = platform_.shellHost();
    if (host.isMenuBarPopoverShown()) {
        host.closeMenuBarPopover();
        return;
    }
    // A fresh view is made for each opening and handed to the host. Its Settings action goes
    // through the lifetime guard because it reaches back into the delegate, while Quit needs only
    // the platform's application object.
    auto view =
        std::make_shared<MenuBarView>(*registry_, *presetManager_, lifetime_.guard([](AppDelegate& self) {
            self.platform_.shellHost().closeMenuBarPopover();
            self.openSettings();
        }),
                                      [&application = platform_.application()] { application.terminate(); });
    host.showMenuBarPopover(std::move(view));
}

// Usable only after boot(), which makes the services dereferenced below. The section counts only
// when a window is created: asking for one while the window is visible brings it forward as it
// stands, and naming none opens the general section.
void AppDelegate::openSettings(std::optional<SettingsView::Section> section) {
    ShellHost& host = platform_.shellHost();
    if (host.isSettingsWindowVisible()) {
        host.bringSettingsWindowToFront();
    } else {
        // The values are matched by position, so their order must follow what
        // SettingsView::Environment expects.
        SettingsView::Environment environment{*registry_,
                                              *accessibilityMonitor_,
                                              *screenCaptureMonitor_,
                                              *screenRecordingMonitor_,
                                              *iconOverrideStore_,
                                              *dockSafetyNoticeCenter_,
                                              platform_.scheduler(),
                                              platform_.localKeyEventMonitors(),
                                              platform_.http(),
                                              platform_.bundle(),
                                              platform_.loginItems(),
                                              platform_.userDefaults().standard(),
                                              platform_.notificationCenter(),
                                              platform_.workspace(),
                                              *snapManager_,
                                              platform_.dialogs()};
        host.openSettingsWindow(
            std::make_shared<SettingsView>(environment, section.value_or(SettingsView::Section::general)));
    }
    host.activateIgnoringOtherApps();
}

void AppDelegate::showOnboarding() {
    auto view = std::make_shared<OnboardingView>(
        *registry_, *accessibilityMonitor_, *screenCaptureMonitor_, platform_.loginItems(),
        platform_.userDefaults().standard(), platform_.notificationCenter(),
        lifetime_.guard([](AppDelegate& self) { self.platform_.shellHost().closeOnboardingWindow(); }));
    platform_.shellHost().openOnboardingWindow(std::move(view));
    platform_.shellHost().activateIgnoringOtherApps();
}

void AppDelegate::applicationWillTerminate() {
    if (phase_ == Phase::quitting) {
        return;
    }
    // Set before anything is stopped, so that work queued through later() and a pending
    // bootFromLoad() do nothing from here on.
    phase_ = Phase::quitting;
    // Sent without waiting: the process may end before the answer.
    Analytics::shared().flush();
    // A quit may come before start-up is through, hence the null tests. Between boot() and
    // bootFromLoad(), for example, the hot-key engine and registry exist but the switcher and
    // preview controllers do not.
    if (altTabController_) {
        altTabController_->stop();
    }
    if (nativeDockPreviewController_) {
        nativeDockPreviewController_->stop();
    }
    previews_.hide();
    // Either condition is enough: a Dock that korvane left hidden is brought back even when the
    // preference is already off.
    if (systemDockReplacer_ &&
        (systemDockReplacer_->isEnabled() || systemDockReplacer_->isDockStuckHiddenByKorvane())) {
        systemDockReplacer_->restoreSystemDock(true);
    }
    if (hotkeyEngine_) {
        hotkeyEngine_->tearDown();
    }
    // The last chance for a record whose save failed: the next start reads only the disk.
    if (registry_) {
        // Must finish before this function returns, because KorvaneApp then releases the instance
        // lock and a waiting start may read the same files.
        registry_->saveUnsaved();
    }
    // A preference whose save failed likewise: each domain logs what it still cannot write.
    platform_.userDefaults().synchronize();
    Logger::dock().notice("Korvane terminating.");
}

} // namespace korvane
