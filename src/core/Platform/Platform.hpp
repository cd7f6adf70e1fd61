#pragma once

#include "Foundation/Logger.hpp"
#include "Foundation/NotificationCenter.hpp"
#include "Foundation/Scheduler.hpp"
#include "Platform/Accessibility.hpp"
#include "Platform/AccessibilityDisplay.hpp"
#include "Platform/Application.hpp"
#include "Platform/BundleInfo.hpp"
#include "Platform/ChildProcesses.hpp"
#include "Platform/ColorSchemePreference.hpp"
#include "Platform/CrashReportClient.hpp"
#include "Platform/Dialogs.hpp"
#include "Platform/EventMonitors.hpp"
#include "Platform/Folders.hpp"
#include "Platform/HotKeys.hpp"
#include "Platform/HttpClient.hpp"
#include "Platform/LocalKeyEventMonitors.hpp"
#include "Platform/LoginItems.hpp"
#include "Platform/Pointer.hpp"
#include "Platform/ScreenCapture.hpp"
#include "Platform/Screens.hpp"
#include "Platform/ShellHost.hpp"
#include "Platform/SystemAppearance.hpp"
#include "Platform/UserDefaults.hpp"
#include "Platform/WindowList.hpp"
#include "Platform/Workspace.hpp"

namespace korvane {

// Every platform facility the application uses, gathered in one place. The desktop host and the
// simulated Mac each implement it; services receive the facilities they need from it.
class Platform {
public:
    virtual ~Platform() = default;

    virtual Scheduler& scheduler() = 0;
    virtual NotificationCenter& notificationCenter() = 0;
    // Notifications other processes post (the system Dock, Spaces, Show Desktop).
    virtual NotificationCenter& distributedNotificationCenter() = 0;
    virtual UserDefaultsSystem& userDefaults() = 0;
    virtual HttpClient& http() = 0;
    virtual LogSink& logSink() = 0;
    virtual BundleInfo& bundle() = 0;
    virtual Folders& folders() = 0;
    virtual Workspace& workspace() = 0;
    virtual Images& images() = 0;
    virtual Application& application() = 0;
    virtual SystemAppearance& systemAppearance() = 0;
    // Whether the desktop asks applications for light or dark.
    virtual ColorSchemePreference& colorSchemePreference() = 0;
    virtual Screens& screens() = 0;
    virtual HotKeys& hotKeys() = 0;
    virtual Accessibility& accessibility() = 0;
    virtual ChildProcesses& childProcesses() = 0;
    virtual LoginItems& loginItems() = 0;
    virtual WindowList& windowList() = 0;
    virtual ScreenCapture& screenCapture() = 0;
    virtual Pointer& pointer() = 0;
    virtual EventMonitors& eventMonitors() = 0;
    // The key monitors a shortcut recorder installs while it records.
    virtual LocalKeyEventMonitors& localKeyEventMonitors() = 0;
    virtual AccessibilityDisplay& accessibilityDisplay() = 0;
    virtual CrashReportClient& crashReportClient() = 0;
    virtual ShellHost& shellHost() = 0;
    virtual Dialogs& dialogs() = 0;

    // Makes `platform` the one the process-wide instances are built from (nullptr uninstalls).
    // The process-wide instances of the previous platform are dropped.
    static void install(Platform* platform);
    static bool isInstalled();
    // The installed platform; calling it with none installed is a programming error.
    static Platform& current();
};

} // namespace korvane
