/*
 * Keeps the selected preset's identifier and its editor in step with the registry. One method
 * creates, updates or drops the editor, and it runs on the registry's announcements as well as
 * after a selection or a removal. The selection may name a preset the registry does not hold; then
 * there is no editor and the placeholder shows.
 */
#include "Views/Settings/PresetsSettingsView.hpp"

#include "Platform/SymbolName.hpp"

#include <algorithm>
#include <utility>

namespace korvane {

PresetsSettingsView::PresetsSettingsView(DockRegistry& registry, LocalKeyEventMonitors& keyMonitors)
    : registry_(registry), keyMonitors_(keyMonitors) {
    presetsSubscription_ =
        registry_.presets.sink([this](const std::vector<DockPreset>& presets) { presetsChanged(presets); });
}

std::vector<PresetsSettingsView::Row> PresetsSettingsView::rows() const {
    std::vector<Row> rows;
    for (const DockPreset& preset : *registry_.presets) {
        rows.push_back({preset.id(), preset.icon, preset.name,
                        preset.hasHotkey() ? preset.hotkeyDisplayString() : "No hotkey"});
    }
    return rows;
}

void PresetsSettingsView::selectPreset(const std::optional<Uuid>& id) {
    selectedPresetID_ = id;
    presetsChanged(*registry_.presets);
}

void PresetsSettingsView::addPreset() {
    DockPreset::Parameters parameters;
    // The number comes from the count, not from the names in use: with "Preset 1" to "Preset 3",
    // removing the first and adding another gives a second "Preset 3".
    parameters.name = "Preset " + std::to_string(registry_.presets->size() + 1);
    const DockPreset preset(parameters);
    registry_.addPreset(preset);
    selectPreset(preset.id());
}

void PresetsSettingsView::removeSelected() {
    if (!selectedPresetID_) {
        return;
    }
    // The selection is cleared before the removal, so an announcement made during it already finds
    // nothing selected and drops the editor.
    const Uuid id = *std::exchange(selectedPresetID_, std::nullopt);
    registry_.removePreset(id);
    presetsChanged(*registry_.presets);
}

std::optional<EmptySelectionPlaceholder> PresetsSettingsView::placeholder() const {
    if (editor_) {
        return std::nullopt;
    }
    return EmptySelectionPlaceholder{"No Preset Selected", namedSymbol("square.stack.3d.up"),
                                     "Select a preset to configure it."};
}

void PresetsSettingsView::presetsChanged(const std::vector<DockPreset>& presets) {
    const auto it = std::find_if(presets.begin(), presets.end(), [&](const DockPreset& p) {
        return selectedPresetID_ && p.id() == *selectedPresetID_;
    });
    if (it == presets.end()) {
        editor_.reset();
    } else if (editor_ && editor_->presetID() == it->id()) {
        // The same editor object is kept for the same preset, so its observers and a running
        // recording are not lost at each registry change.
        editor_->presetChanged(*it);
    } else {
        editor_ = std::make_unique<PresetEditorView>(*it, registry_, keyMonitors_);
    }
    changed_.notify();
}

} // namespace korvane
