#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/SubscriberList.hpp"
#include "Services/DockRegistry.hpp"
#include "Views/Settings/EmptySelectionPlaceholder.hpp"
#include "Views/Settings/PresetEditorView.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The Presets page: the list of presets with add and remove buttons, and the editor of the
// selected preset. The page starts with nothing selected each time it is shown.
class PresetsSettingsView {
public:
    static constexpr std::string_view navigationTitle = "Presets";
    // The list's bar buttons show only a symbol; these name them for assistive technologies.
    static constexpr std::string_view addAccessibilityLabel = "Add preset";
    static constexpr std::string_view removeAccessibilityLabel = "Remove preset";
    static constexpr double listWidth = 200;
    // The width of a row's symbol, in points.
    static constexpr double rowSymbolWidth = 24;

    struct Row {
        Uuid id;
        std::string icon;
        std::string name;
        // The hot key, or "No hotkey".
        std::string subtitle;
    };

    PresetsSettingsView(DockRegistry& registry, LocalKeyEventMonitors& keyMonitors);
    PresetsSettingsView(const PresetsSettingsView&) = delete;
    PresetsSettingsView& operator=(const PresetsSettingsView&) = delete;

    std::vector<Row> rows() const;
    const std::optional<Uuid>& selectedPresetID() const { return selectedPresetID_; }
    void selectPreset(const std::optional<Uuid>& id);
    // "Preset <count + 1>", selected whether or not the registry kept it (it keeps at most 20).
    void addPreset();
    void removeSelected();
    bool canRemove() const { return selectedPresetID_.has_value(); }

    // The selected preset's editor while the registry holds it; nullptr otherwise.
    PresetEditorView* editor() { return editor_.get(); }
    // "No Preset Selected" whenever no editor shows.
    std::optional<EmptySelectionPlaceholder> placeholder() const;

    // Called after every change of the selection, the editor or the registry's presets.
    [[nodiscard]] Cancellable observe(std::function<void()> handler) {
        return changed_.add(std::move(handler));
    }

private:
    void presetsChanged(const std::vector<DockPreset>& presets);

    DockRegistry& registry_;
    LocalKeyEventMonitors& keyMonitors_;
    std::optional<Uuid> selectedPresetID_;
    std::unique_ptr<PresetEditorView> editor_;
    SubscriberList<> changed_;
    Cancellable presetsSubscription_;
};

} // namespace korvane
