/*
 * Connects the Dock observer to the preview presenter and runs the observer only while two stored
 * settings allow it. Hover callbacks are posted to the loop and then ask the presenter to show or
 * to schedule a hide. Notifications about the preference and about the permission both lead to
 * syncWithPreference, which reads the settings again.
 */
#include "Services/NativeDockPreviewController.hpp"

#include "Foundation/Logger.hpp"
#include "Models/DockItem.hpp"
#include "Services/AccessibilityPermissionMonitor.hpp"
#include "Views/DockPreviewPresenter.hpp"

namespace korvane {
namespace {

// Only a stored Boolean true counts; absent keys and values of other types read as off.
bool storedTrue(const UserDefaults& defaults, const std::string& key) {
    const auto value = defaults.object(key);
    const bool* flag = value ? value->get<bool>() : nullptr;
    return flag != nullptr && *flag;
}

} // namespace

NativeDockPreviewController::NativeDockPreviewController(Accessibility& accessibility, Workspace& workspace,
                                                         Scheduler& loop, UserDefaults& defaults,
                                                         NotificationCenter& notifications,
                                                         DockPreviewPresenter& presenter)
    : observer_(accessibility, workspace, loop), loop_(loop), defaults_(defaults), presenter_(presenter) {
    // The posted work holds its own copies of the application and the frame, because the
    // references passed in need not outlive this callback.
    observer_.onDockItemHovered = [this](const RunningApplication& application, const Rect& iconRect) {
        loop_.post(lifetime_.guard([application, iconRect](NativeDockPreviewController& self) {
            self.handleDockHover(application, iconRect);
        }));
    };
    observer_.onDockItemUnhovered = [this] {
        loop_.post(
            lifetime_.guard([](NativeDockPreviewController& self) { self.presenter_.scheduleHide(); }));
    };
    preferenceObserver_ = notifications.addObserver(
        nativeDockPreviewsPreferenceChanged,
        lifetime_.guardLater(loop, [](NativeDockPreviewController& self) { self.syncWithPreference(); }));
    // A start refused for want of the permission leaves the observer stopped, so this notification
    // is what gives it another try.
    permissionObserver_ = notifications.addObserver(
        AccessibilityPermissionMonitor::permissionChangedNotification,
        lifetime_.guardLater(loop, [](NativeDockPreviewController& self) { self.syncWithPreference(); }));
}

// Both settings are read afresh on each call. With previews on and the system Dock replaced the
// result is false, and with neither key stored it is false too.
bool NativeDockPreviewController::isEnabled() const {
    return storedTrue(defaults_, preferenceKey) && !storedTrue(defaults_, replaceSystemDockKey);
}

void NativeDockPreviewController::startIfEnabled() {
    if (isEnabled()) {
        observer_.start();
    }
}

void NativeDockPreviewController::syncWithPreference() {
    if (isEnabled()) {
        observer_.start();
    } else {
        stop();
    }
}

void NativeDockPreviewController::stop() {
    observer_.stop();
    // Hidden directly, not through scheduleHide, and even when the observer was not running.
    presenter_.hide();
}

void NativeDockPreviewController::handleDockHover(const RunningApplication& application,
                                                  const Rect& iconRect) {
    // The dock item is built from the bundle's URL, so an application without one is treated like
    // the end of a hover.
    if (!application.bundleUrl) {
        presenter_.scheduleHide();
        return;
    }
    // An empty name is passed on as no name, so the item never carries an empty string as its
    // name.
    std::optional<std::string> name;
    if (!application.localizedName.empty()) {
        name = application.localizedName;
    }
    const DockItem item(DockItem::Kind::app(*application.bundleUrl), name, std::nullopt);
    presenter_.showSystemDock(item, iconRect);
    Logger::preview().debug("Native Dock preview for %{private}s.", name.value_or("app"));
}

} // namespace korvane
