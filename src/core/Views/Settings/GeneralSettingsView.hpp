#pragma once

#include "Foundation/Binding.hpp"
#include "Foundation/Cancellable.hpp"
#include "Foundation/NotificationCenter.hpp"
#include "Foundation/Published.hpp"
#include "Foundation/Url.hpp"
#include "Platform/BundleInfo.hpp"
#include "Platform/LoginItems.hpp"
#include "Platform/UserDefaults.hpp"
#include "Platform/Workspace.hpp"
#include "Services/NativeDockPreviewController.hpp"
#include "Services/PermissionMonitor.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The General page: launching at login, the menu-bar item, previews over the system Dock, and the
// About block. The two switches are user defaults announced by a notification after each change;
// launching at login belongs to the system's login-item service and is asked of it afresh when
// the page appears and whenever the application becomes active.
class GeneralSettingsView {
public:
    static constexpr std::string_view navigationTitle = "General";
    static constexpr const char* showMenuBarIconKey = "showMenuBarIcon";
    // The system-Dock previews' switch, as their controller reads it.
    static constexpr const char* enableNativeDockPreviewsKey = NativeDockPreviewController::preferenceKey;
    // Posted after "showMenuBarIcon" was stored; the shell shows or removes the menu-bar item.
    static constexpr const char* menuBarIconPreferenceChanged = "menuBarIconPreferenceChanged";
    // Posted after "enableNativeDockPreviews" was stored; the system-Dock previews start or stop.
    static constexpr const char* nativeDockPreviewsPreferenceChangedNotification =
        NativeDockPreviewController::nativeDockPreviewsPreferenceChanged;
    struct Link {
        std::string title;
        Url url;
    };

    struct Services {
        LoginItems& loginItems;
        UserDefaults& defaults;
        NotificationCenter& notifications;
        const BundleInfo& bundle;
        Workspace& workspace;
        PermissionMonitor& accessibilityMonitor;
        PermissionMonitor& screenCaptureMonitor;
    };

    explicit GeneralSettingsView(Services services);
    GeneralSettingsView(const GeneralSettingsView&) = delete;
    GeneralSettingsView& operator=(const GeneralSettingsView&) = delete;

    // The page came on screen.
    void appear() { refreshExternallyOwnedState(); }

    // The "Launch at Login" switch: on success it takes the new position; on failure the failure
    // is logged and the switch shows its old position again.
    void setLaunchAtLogin(bool enabled);
    // The switch's value: reads `launchAtLogin`, writes through setLaunchAtLogin.
    Binding<bool> launchAtLoginBinding();
    // Shown when the key is absent.
    bool showMenuBarIcon() const;
    void setShowMenuBarIcon(bool show);
    // Off when the key is absent.
    bool enableNativeDockPreviews() const;
    void setEnableNativeDockPreviews(bool enable);

    // "—" when the application information has no such text.
    std::string appVersion() const;
    std::string buildNumber() const;
    // "Website", "Changelog", "Privacy Policy" and "Terms", in this order, on the sites the
    // application information names; a link whose site is not set (or is no web address) is left
    // out rather than pointed at a guessed address.
    std::vector<Link> links() const;
    void openLink(const Link& link);

    Published<bool> launchAtLogin{false};

private:
    void refreshExternallyOwnedState();
    bool loginItemEnabled() const;
    bool toggleLoginItem(bool enabled);
    // Stores the switch under its key and announces it, when the value changes.
    void storeSwitch(const char* key, bool value, bool current, const char* notification);

    Services services_;
    Cancellable activation_;
};

} // namespace korvane
