/*
 * Switches presets and listens for what sets a switch off. activate() finds the preset by id,
 * starts its launches, asks its applications to quit and then records it as active in the
 * registry. It is reached directly, from a hot key, or when an application named by a preset comes
 * to the front. Announcements from the registry rebuild the hot-key bindings, so these follow the
 * current list of presets.
 */
#include "Services/PresetManager.hpp"

#include "Foundation/Logger.hpp"
#include "Services/Analytics.hpp"

#include <algorithm>

namespace korvane {
PresetManager::PresetManager(DockRegistry& registry, HotkeyEngine& hotkeyEngine, Workspace& workspace,
                             Scheduler& loop)
    : registry_(registry), hotkeyEngine_(hotkeyEngine), workspace_(workspace) {
    bindRegistryChanges(loop);
    startFocusModeObserver();
}

void PresetManager::bindRegistryChanges(Scheduler& loop) {
    registry_.presets
        .sink(loop, lifetime_.guard([](PresetManager& self, const std::vector<DockPreset>& presets) {
            self.rebindHotkeys(presets);
        }))
        .store(cancellables_);
}

void PresetManager::startFocusModeObserver() {
    focusModeObserver_ = workspace_.addObserver(
        WorkspaceNotification::didActivateApplication,
        lifetime_.guard([](PresetManager& self, const std::optional<RunningApplication>& app) {
            // An activation without an application or without a bundle identifier cannot match a
            // preset and is ignored.
            if (app && app->bundleIdentifier) {
                self.handleFrontmostAppChanged(*app->bundleIdentifier);
            }
        }));
}

void PresetManager::activate(const Uuid& presetID) {
    const auto& presets = *registry_.presets;
    const auto it =
        std::find_if(presets.begin(), presets.end(), [&](const DockPreset& p) { return p.id() == presetID; });
    if (it == presets.end()) {
        Logger::preset().error("Preset %s not found.", presetID.uuidString());
        return;
    }
    const DockPreset preset = *it; // the steps below may change the registry's list
    // The docks a preset names show and hide nothing: a dock record has no field for it.
    runLaunchRules(preset);
    runQuitRules(preset);
    // The switch is recorded without waiting for launches to finish, so a failed launch is logged
    // but does not undo it.
    registry_.activatePreset(presetID);
    Logger::preset().notice("Preset activated: %s.", preset.name);
    Analytics::trackSoon(Analytics::Event::presetSwitched);
}

void PresetManager::rebindHotkeys(const std::vector<DockPreset>& presets) {
    // Dropping the old bindings first means a preset that was deleted or lost its hot key keeps
    // none.
    hotkeyEngine_.unregisterAll();
    long bound = 0;
    for (const auto& preset : presets) {
        if (!preset.hasHotkey()) {
            continue;
        }
        ++bound;
        // The callback keeps the id, not the preset, so activate() looks it up at the key press
        // and uses the values it has by then.
        const Uuid id = preset.id();
        hotkeyEngine_.registerHotKey(id, preset.hotkeyKeyCode, preset.hotkeyModifiers,
                                     lifetime_.guard([id](PresetManager& self) { self.activate(id); }));
    }
    Logger::preset().debug("Hotkeys rebound for %ld presets.", bound);
}

void PresetManager::runLaunchRules(const DockPreset& preset) {
    for (const auto& url : preset.appsToLaunch) {
        // Opened without activation, so that a launch does not ask for the front and set off
        // another preset's focus trigger. The completion captures only the name, so it does not
        // depend on the manager still existing.
        workspace_.openApplication(url, OpenConfiguration{.activates = false},
                                   [name = url.lastPathComponent()](std::optional<std::string> error) {
                                       if (error) {
                                           Logger::preset().error("Failed to launch %s: %s.", name, *error);
                                       }
                                   });
    }
}

void PresetManager::runQuitRules(const DockPreset& preset) {
    for (const auto& url : preset.appsToQuit) {
        for (const auto& app : workspace_.runningApplications()) {
            // Matches by bundle URL, so several running instances of one bundle are each asked to
            // quit; applications without a URL are passed over.
            if (app.bundleUrl && *app.bundleUrl == url) {
                workspace_.terminate(app);
            }
        }
    }
}

void PresetManager::handleFrontmostAppChanged(const std::string& bundleID) {
    const auto& presets = *registry_.presets;
    // The first preset in the registry's order wins: if the second and fourth name the same
    // application, only the second is considered.
    const auto it = std::find_if(presets.begin(), presets.end(), [&](const DockPreset& p) {
        return p.focusModeAppBundleID && *p.focusModeAppBundleID == bundleID;
    });
    // Without the second test, returning to the application would run the active preset's launch
    // and quit rules again each time.
    if (it == presets.end() || *registry_.activePresetID == it->id()) {
        return;
    }
    Logger::preset().info("Focus Mode trigger: %s → preset '%s'.", bundleID, it->name);
    activate(it->id());
}

} // namespace korvane
