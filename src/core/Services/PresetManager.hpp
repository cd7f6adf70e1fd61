#pragma once

#include "Foundation/LifetimeToken.hpp"
#include "Platform/Workspace.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/HotkeyEngine.hpp"

#include <memory>
#include <vector>

namespace korvane {

// Carries out presets: opens and quits their applications and records the switch, keeps one
// global hot key bound per preset, and fires a preset when its focus application comes to the
// front.
class PresetManager {
public:
    PresetManager(DockRegistry& registry, HotkeyEngine& hotkeyEngine, Workspace& workspace, Scheduler& loop);
    PresetManager(const PresetManager&) = delete;
    PresetManager& operator=(const PresetManager&) = delete;

    void activate(const Uuid& presetID);
    // Replaces every bound hot key with those of `presets`.
    void rebindHotkeys(const std::vector<DockPreset>& presets);

private:
    // Binds every preset's hot key again whenever the registry announces its presets.
    void bindRegistryChanges(Scheduler& loop);
    // Activates a preset whose trigger application comes to the front.
    void startFocusModeObserver();
    void runLaunchRules(const DockPreset& preset);
    void runQuitRules(const DockPreset& preset);
    void handleFrontmostAppChanged(const std::string& bundleID);

    DockRegistry& registry_;
    HotkeyEngine& hotkeyEngine_;
    Workspace& workspace_;
    std::vector<Cancellable> cancellables_;
    Cancellable focusModeObserver_;
    // Hot-key callbacks and observers that outlive the manager do nothing.
    LifetimeToken<PresetManager> lifetime_{this};
};

} // namespace korvane
