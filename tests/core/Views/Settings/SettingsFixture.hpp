/*
 * Base for the tests of the settings pages: it builds the services the pages need on a simulated
 * Mac and loads the registry before a test body starts. Tests of single pages pass on members such
 * as the registry and the keys, while tests of the whole window take everything from
 * environment(). The helpers look up what the registry holds or what has reached its files.
 */
#pragma once

#include "Services/AccessibilityPermissionMonitor.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/ScreenCapturePermissionMonitor.hpp"
#include "SimLocalKeyEventMonitors.hpp"
#include "SimulatedMac.hpp"
#include "Views/SettingsView.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace korvane {

// A simulated Mac with the registry and the services the settings pages read.
class SettingsFixture : public ::testing::Test {
protected:
    // First, because the members below are built from it; it is also destroyed last, after all
    // that use it.
    SimulatedMac mac;
    ScreenMonitor screens{mac.screens(), mac.notificationCenter()};
    std::filesystem::path data = DockRegistry::appSupportURL();
    DockRegistry registry{screens, data, mac.scheduler(), mac.userDefaults().standard()};
    AppIconOverrideStore icons{data / "icon-overrides", mac.images()};
    SimLocalKeyEventMonitors keys;
    AccessibilityPermissionMonitor accessibility{mac.accessibility(), mac.workspace(),
                                                 mac.notificationCenter(), mac.scheduler()};
    ScreenCapturePermissionMonitor screenCapture{mac.screenCapture(), mac.workspace(),
                                                 mac.notificationCenter(), mac.scheduler()};

    DockSafetyNoticeCenter safetyNotices;

    RurudeDezeManager snapManager{registry, accessibility, RurudeDezeManager::Facilities::of(mac)};

    SettingsFixture() { registry.loadFromDisk(); }

    // What the settings window hands its pages.
    SettingsView::Environment environment() {
        // Filled by position, so the order must match the fields of the structure. The shared
        // screen recording monitor is the one entry that does not belong to this fixture.
        return {registry,
                accessibility,
                screenCapture,
                ScreenRecordingPermissionMonitor::shared(),
                icons,
                safetyNotices,
                mac.scheduler(),
                keys,
                mac.http(),
                mac.bundle(),
                mac.loginItems(),
                mac.userDefaults().standard(),
                mac.notificationCenter(),
                mac.workspace(),
                snapManager,
                mac.dialogs()};
    }

    bool fileExists(const char* folder, const Uuid& id) const {
        return std::filesystem::exists(data / folder / (id.uuidString() + ".json"));
    }
    // Throws on an unknown id, as a reference cannot be null.
    const DockConfiguration& stored(const Uuid& id) const {
        for (const auto& dock : *registry.docks) {
            if (dock.id() == id) {
                return dock;
            }
        }
        throw std::logic_error("no such dock");
    }
    // What the next start would read from the dock's file.
    DockConfiguration reloaded(const Uuid& id) {
        // A second registry on the same folder sees only what was written to disk, not what the
        // first one holds in memory. The dock is returned as a copy because this registry ends
        // with the call.
        DockRegistry next{screens, data, mac.scheduler(), mac.userDefaults().standard()};
        next.loadFromDisk();
        for (const auto& dock : *next.docks) {
            if (dock.id() == id) {
                return dock;
            }
        }
        throw std::logic_error("no such dock file");
    }
};

} // namespace korvane
