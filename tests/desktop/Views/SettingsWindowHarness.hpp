/*
 * Sets up the services behind a settings window over a given platform and data folder, so tests
 * can open the window and read its edits back from the registry. Windows and views opened from one
 * harness work on the same registry, so a record added before or after opening reaches them. The
 * platform is borrowed and must outlive the harness, and the harness should outlive its windows.
 */
#pragma once

#include "Platform/DesktopPlatform.hpp"
#include "Services/AccessibilityPermissionMonitor.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/ScreenCapturePermissionMonitor.hpp"
#include "Services/ScreenMonitor.hpp"
#include "Views/Settings/SettingsWindow.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <filesystem>
#include <memory>

namespace korvane::test {

// The services a settings window reads, on the desktop host, with the records in `data`.
struct SettingsWindowHarness {
    // Members are built in the order they are declared, not in the order of this list, so
    // `screens` is ready when the registry takes it. The records are loaded once all members
    // exist.
    explicit SettingsWindowHarness(DesktopPlatform& platform, const std::filesystem::path& data)
        : platform(platform)
        , registry(screens, data, platform.scheduler(), platform.userDefaults().standard())
        , icons(data / "icon-overrides", platform.images()) {
        registry.loadFromDisk();
    }

    // Each call makes a new view and a new window, owned by the caller. Nothing is shown until the
    // caller asks for it.
    std::unique_ptr<SettingsWindow> open(SettingsView::Section section) {
        return std::make_unique<SettingsWindow>(view(section), platform.x11());
    }

    // The entries are matched by position, so they must stay in the order
    // SettingsView::Environment declares. The screen recording monitor is a shared instance, while
    // the other entries come from this harness or its platform.
    std::shared_ptr<SettingsView> view(SettingsView::Section section) {
        SettingsView::Environment environment{registry,
                                              accessibility,
                                              screenCapture,
                                              ScreenRecordingPermissionMonitor::shared(),
                                              icons,
                                              safetyNotices,
                                              platform.scheduler(),
                                              platform.localKeyEventMonitors(),
                                              platform.http(),
                                              platform.bundle(),
                                              platform.loginItems(),
                                              platform.userDefaults().standard(),
                                              platform.notificationCenter(),
                                              platform.workspace(),
                                              snapManager,
                                              platform.dialogs()};
        return std::make_shared<SettingsView>(environment, section);
    }

    // A click on the sidebar row titled `title`.
    static void selectSection(SettingsWindow& window, const QString& title) {
        // If no row has this title nothing is clicked and no failure is reported, so callers check
        // for the page they expect.
        for (auto* row : window.findChildren<QAbstractButton*>(QStringLiteral("SettingsSidebarRow"))) {
            if (row->text() == title) {
                row->click();
            }
        }
        // The old page's widgets go on the next turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    DesktopPlatform& platform;
    ScreenMonitor screens{platform.screens(), platform.notificationCenter()};
    DockRegistry registry;
    AppIconOverrideStore icons;
    AccessibilityPermissionMonitor accessibility{platform.accessibility(), platform.workspace(),
                                                 platform.notificationCenter(), platform.scheduler()};
    ScreenCapturePermissionMonitor screenCapture{platform.screenCapture(), platform.workspace(),
                                                 platform.notificationCenter(), platform.scheduler()};
    DockSafetyNoticeCenter safetyNotices;
    // Declared last because it takes the registry and the accessibility monitor above.
    RurudeDezeManager snapManager{registry, accessibility, RurudeDezeManager::Facilities::of(platform)};
};

} // namespace korvane::test
