/*
 * Gathers the simulated services behind one platform object, so that code asking the installed
 * Platform for a service reaches the in-memory one. The object owns each service as a plain
 * member, and the accessors hand out references that are valid only as long as it lives. Several
 * services are built on the shared scheduler or notification center, so a test drives them all by
 * working on that one instance. The overrides return the simulated types, which lets a test reach
 * their extra controls without a cast.
 */
#pragma once

#include "Foundation/NotificationCenter.hpp"
#include "ManualScheduler.hpp"
#include "Platform/Platform.hpp"
#include "SimAccessibility.hpp"
#include "SimAccessibilityDisplay.hpp"
#include "SimApplication.hpp"
#include "SimBundleInfo.hpp"
#include "SimChildProcesses.hpp"
#include "SimColorSchemePreference.hpp"
#include "SimCrashReportClient.hpp"
#include "SimDialogs.hpp"
#include "SimEventMonitors.hpp"
#include "SimFolders.hpp"
#include "SimHotKeys.hpp"
#include "SimHttpClient.hpp"
#include "SimImages.hpp"
#include "SimLocalKeyEventMonitors.hpp"
#include "SimLogSink.hpp"
#include "SimLoginItems.hpp"
#include "SimPointer.hpp"
#include "SimScreenCapture.hpp"
#include "SimScreens.hpp"
#include "SimShellHost.hpp"
#include "SimSystemAppearance.hpp"
#include "SimUserDefaults.hpp"
#include "SimWindowList.hpp"
#include "SimWorkspace.hpp"

namespace korvane {

// A whole Mac in memory, on virtual time. Creating one installs it as the platform (dropping the
// process-wide instances of any earlier one); destroying it uninstalls it.
class SimulatedMac : public Platform {
public:
    SimulatedMac();
    // The installed platform is tracked by address and services refer to sibling members, so a
    // copy would have services still bound to the original's scheduler.
    SimulatedMac(const SimulatedMac&) = delete;
    SimulatedMac& operator=(const SimulatedMac&) = delete;
    ~SimulatedMac() override;

    ManualScheduler& scheduler() override { return scheduler_; }
    NotificationCenter& notificationCenter() override { return notifications_; }
    // A separate center from notificationCenter(): an observer added to one does not hear what is
    // posted to the other.
    NotificationCenter& distributedNotificationCenter() override { return distributedNotifications_; }
    SimUserDefaultsSystem& userDefaults() override { return defaults_; }
    SimHttpClient& http() override { return http_; }
    SimLogSink& logSink() override { return log_; }
    SimBundleInfo& bundle() override { return bundle_; }
    SimFolders& folders() override { return folders_; }
    SimWorkspace& workspace() override { return workspace_; }
    SimImages& images() override { return images_; }
    SimApplication& application() override { return application_; }
    SimSystemAppearance& systemAppearance() override { return appearance_; }
    SimColorSchemePreference& colorSchemePreference() override { return colorScheme_; }
    SimScreens& screens() override { return screens_; }
    SimHotKeys& hotKeys() override { return hotKeys_; }
    SimAccessibility& accessibility() override { return accessibility_; }
    SimChildProcesses& childProcesses() override { return childProcesses_; }
    SimLoginItems& loginItems() override { return loginItems_; }
    SimWindowList& windowList() override { return windowList_; }
    SimScreenCapture& screenCapture() override { return screenCapture_; }
    SimPointer& pointer() override { return pointer_; }
    SimEventMonitors& eventMonitors() override { return eventMonitors_; }
    SimLocalKeyEventMonitors& localKeyEventMonitors() override { return localKeyEventMonitors_; }
    SimAccessibilityDisplay& accessibilityDisplay() override { return accessibilityDisplay_; }
    SimCrashReportClient& crashReportClient() override { return crashReportClient_; }
    SimShellHost& shellHost() override { return shellHost_; }
    SimDialogs& dialogs() override { return dialogs_; }

    // Shorthands for tests.
    ManualScheduler& loop() { return scheduler_; }
    SimLogSink& log() { return log_; }
    std::filesystem::path dataFolder() const { return folders_.dataFolder(); }

private:
    // Declared first because members below are constructed with it. Members are built in
    // declaration order and destroyed in reverse, so the scheduler exists before its users and
    // outlives them; moving it down would pass out a reference to an object not yet built.
    ManualScheduler scheduler_;
    NotificationCenter notifications_;
    NotificationCenter distributedNotifications_;
    SimUserDefaultsSystem defaults_;
    SimHttpClient http_{scheduler_};
    SimLogSink log_;
    SimBundleInfo bundle_;
    SimFolders folders_;
    SimWorkspace workspace_{scheduler_};
    SimImages images_{scheduler_};
    SimApplication application_;
    SimSystemAppearance appearance_;
    SimColorSchemePreference colorScheme_;
    // Takes the ordinary center, not the distributed one, and so must stay below notifications_.
    SimScreens screens_{notifications_};
    SimHotKeys hotKeys_;
    SimAccessibility accessibility_{scheduler_};
    SimChildProcesses childProcesses_;
    SimLoginItems loginItems_;
    SimWindowList windowList_;
    SimScreenCapture screenCapture_{scheduler_};
    SimPointer pointer_;
    SimEventMonitors eventMonitors_;
    SimLocalKeyEventMonitors localKeyEventMonitors_;
    SimAccessibilityDisplay accessibilityDisplay_;
    SimCrashReportClient crashReportClient_;
    SimShellHost shellHost_;
    SimDialogs dialogs_;
};

} // namespace korvane
