#pragma once

#include "CrashReporting/EnvelopeCrashReportClient.hpp"
#include "Foundation/NotificationCenter.hpp"
#include "Platform/ApplicationFoldersWatch.hpp"
#include "Platform/ApplicationPaletteScheme.hpp"
#include "Platform/DesktopAccessibility.hpp"
#include "Platform/DesktopAccessibilityDisplay.hpp"
#include "Platform/DesktopApplication.hpp"
#include "Platform/DesktopBundleInfo.hpp"
#include "Platform/DesktopChildProcesses.hpp"
#include "Platform/DesktopColorSchemePreference.hpp"
#include "Platform/DesktopEntryIndexReader.hpp"
#include "Platform/DesktopEventMonitors.hpp"
#include "Platform/DesktopFolders.hpp"
#include "Platform/DesktopHotKeys.hpp"
#include "Platform/DesktopImages.hpp"
#include "Platform/DesktopLoginItems.hpp"
#include "Platform/DesktopPointer.hpp"
#include "Platform/DesktopScreenCapture.hpp"
#include "Platform/DesktopScreens.hpp"
#include "Platform/DesktopSystemAppearance.hpp"
#include "Platform/DesktopUserDefaultsSystem.hpp"
#include "Platform/DesktopWindowList.hpp"
#include "Platform/DesktopWorkspace.hpp"
#include "Platform/JournalLogSink.hpp"
#include "Platform/Platform.hpp"
#include "Platform/QtDialogs.hpp"
#include "Platform/QtHttpClient.hpp"
#include "Platform/QtScheduler.hpp"
#include "Views/QtShellHost.hpp"
#include "X11/X11Applications.hpp"
#include "X11/X11Connection.hpp"
#include "X11/X11KeyGrabs.hpp"
#include "X11/X11Spaces.hpp"
#include "X11/X11WindowTracker.hpp"
#include "X11/X11XSettingsWatch.hpp"

#include <memory>

namespace korvane {

// The real host: every facility on the Qt event loop and the user's XDG folders. Creating it
// (after the QApplication, on the main thread) installs it as the platform; destroying it
// uninstalls it.
class DesktopPlatform final : public Platform {
public:
    DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;
    ~DesktopPlatform() override;

    QtScheduler& scheduler() override { return scheduler_; }
    NotificationCenter& notificationCenter() override { return notifications_; }
    // On X11 the desktop's Space changes arrive here, as the system's would.
    NotificationCenter& distributedNotificationCenter() override { return distributedNotifications_; }
    DesktopUserDefaultsSystem& userDefaults() override { return defaults_; }
    QtHttpClient& http() override { return http_; }
    JournalLogSink& logSink() override { return log_; }
    DesktopBundleInfo& bundle() override { return bundle_; }
    DesktopFolders& folders() override { return folders_; }
    DesktopWorkspace& workspace() override { return workspace_; }
    DesktopImages& images() override { return images_; }
    DesktopApplication& application() override { return application_; }
    DesktopSystemAppearance& systemAppearance() override { return appearance_; }
    // The application's palette follows it.
    DesktopColorSchemePreference& colorSchemePreference() override { return colorScheme_; }
    DesktopScreens& screens() override { return screens_; }
    DesktopHotKeys& hotKeys() override { return hotKeys_; }
    DesktopAccessibility& accessibility() override { return accessibility_; }
    DesktopChildProcesses& childProcesses() override { return childProcesses_; }
    DesktopLoginItems& loginItems() override { return loginItems_; }
    DesktopWindowList& windowList() override { return windowList_; }
    DesktopScreenCapture& screenCapture() override { return screenCapture_; }
    DesktopPointer& pointer() override { return pointer_; }
    DesktopEventMonitors& eventMonitors() override { return eventMonitors_; }
    DesktopEventMonitors& localKeyEventMonitors() override { return eventMonitors_; }
    DesktopAccessibilityDisplay& accessibilityDisplay() override { return accessibilityDisplay_; }
    EnvelopeCrashReportClient& crashReportClient() override { return crashReportClient_; }
    QtShellHost& shellHost() override { return shellHost_; }
    QtDialogs& dialogs() override { return dialogs_; }

    // The X server, when Qt runs on one; nullptr elsewhere (offscreen, no display).
    X11Connection* x11() const { return x11_.get(); }
    // The managed windows, when there is an X server.
    X11WindowTracker* windowTracker() const { return windowTracker_.get(); }

private:
    // Korvane itself, as the workspace shows it when one of its windows is in front.
    RunningApplication ownApplication() const;
    void entriesRead(DesktopEntryIndex index);

    // Before the window tracker, which reads the root's changes on a later turn.
    QtScheduler scheduler_;
    // Created before and destroyed after the X11 facilities below, which keep pointers to it.
    std::unique_ptr<X11Connection> x11_ = X11Connection::fromQt();
    std::unique_ptr<X11WindowTracker> windowTracker_ =
        x11_ ? std::make_unique<X11WindowTracker>(*x11_, scheduler_) : nullptr;
    // Shared by the hot keys and the key monitors: X lets a client grab a key only once.
    std::unique_ptr<X11KeyGrabs> keyGrabs_ = x11_ ? std::make_unique<X11KeyGrabs>(*x11_) : nullptr;
    // Read by reduce motion and the colour scheme alike.
    std::unique_ptr<X11XSettingsWatch> xsettings_ =
        x11_ ? std::make_unique<X11XSettingsWatch>(*x11_, scheduler_) : nullptr;
    JournalLogSink log_;
    NotificationCenter notifications_;
    DesktopBundleInfo bundle_;
    DesktopUserDefaultsSystem defaults_{DesktopUserDefaultsSystem::defaultFolder(),
                                        DesktopBundleInfo::identifier};
    QtHttpClient http_;
    DesktopFolders folders_;
    // The X facilities exist only with an X server. The entries are read on a worker from the
    // start, so the loop never waits on a file the applications folders hold: until they arrive,
    // the running applications are known by their windows and processes alone, and no default
    // handler is found.
    DesktopEntryIndex entryIndex_;
    std::unique_ptr<X11Applications> applications_ =
        windowTracker_
            ? std::make_unique<X11Applications>(*windowTracker_, entryIndex_, ownApplication(), scheduler_)
            : nullptr;
    // The entries, at the start and again whenever an application is installed or removed, are
    // read off the main thread and the running applications matched to them again.
    DesktopEntryIndexReader entryReader_{DesktopEntryIndex::standardFolders(), scheduler_,
                                         [this](DesktopEntryIndex index) { entriesRead(std::move(index)); }};
    ApplicationFoldersWatch entryFoldersWatch_{DesktopEntryIndex::standardFolders(),
                                               std::vector<std::filesystem::path>{}, scheduler_,
                                               [this] { entryReader_.read(); }};
    DesktopImages images_{scheduler_};
    DesktopWorkspace workspace_{scheduler_, entryIndex_, images_, applications_.get()};
    DesktopApplication application_{notifications_};
    DesktopSystemAppearance appearance_;
    DesktopColorSchemePreference colorScheme_{xsettings_.get(), scheduler_};
    ApplicationPaletteScheme paletteScheme_{colorScheme_};
    NotificationCenter distributedNotifications_;
    std::unique_ptr<X11Spaces> spaces_ =
        windowTracker_ ? std::make_unique<X11Spaces>(*windowTracker_, distributedNotifications_, scheduler_)
                       : nullptr;
    DesktopScreens screens_{notifications_, x11_.get(), windowTracker_.get()};
    DesktopHotKeys hotKeys_{keyGrabs_.get()};
    DesktopAccessibility accessibility_{scheduler_, applications_.get()};
    DesktopChildProcesses childProcesses_;
    DesktopLoginItems loginItems_;
    DesktopWindowList windowList_{windowTracker_.get(), [this](const WindowFacts& window) {
                                      return applications_ ? applications_->ownerName(window)
                                                           : window.className;
                                  }};
    DesktopScreenCapture screenCapture_{scheduler_, x11_.get(), windowList_, workspace_};
    DesktopPointer pointer_{x11_.get(), &screens_};
    std::unique_ptr<X11PointerButtonWatch> buttonWatch_ =
        x11_ ? std::make_unique<X11PointerButtonWatch>(*x11_, scheduler_) : nullptr;
    DesktopEventMonitors eventMonitors_{keyGrabs_.get(), buttonWatch_.get(), windowTracker_.get(),
                                        &scheduler_};
    DesktopAccessibilityDisplay accessibilityDisplay_{xsettings_.get()};
    EnvelopeCrashReportClient crashReportClient_{scheduler_, http_,
                                                 EnvelopeCrashReportClient::defaultReportsFolder()};
    QtShellHost shellHost_{x11_.get(), scheduler_};
    QtDialogs dialogs_;
};

} // namespace korvane
