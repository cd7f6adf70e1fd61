#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/SubscriberList.hpp"
#include "Models/DockPreset.hpp"
#include "Platform/SymbolName.hpp"
#include "Services/DockRegistry.hpp"
#include "Views/Settings/HotkeyRecorderView.hpp"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The editor of one preset on the Presets page. Its controls edit a working copy that reaches the
// registry only by "Apply"; whenever the registry's copy of the preset changes, the working copy
// is replaced by it and unapplied edits are dropped. Nothing is validated: names, hot keys and
// bundle identifiers are saved as typed.
class PresetEditorView {
public:
    static constexpr std::string_view identitySection = "Identity";
    static constexpr std::string_view nameLabel = "Name";
    static constexpr std::string_view iconLabel = "Icon";
    static constexpr std::string_view docksSection = "Associated Docks";
    static constexpr std::string_view hotkeySection = "Hotkey";
    static constexpr std::string_view hotkeyHint = "Press Record, then press the shortcut you want.";
    static constexpr std::string_view focusSection = "Focus Mode";
    static constexpr std::string_view focusLabel = "Auto-switch when app launches (bundle ID)";
    static constexpr std::string_view focusHint =
        "e.g. com.apple.xcode — activates this preset when that app opens.";
    static constexpr std::string_view applyTitle = "Apply";
    // The symbols a preset can show, in picker order.
    static constexpr std::array<std::string_view, 6> iconChoices{
        namedSymbol("dock.rectangle"), namedSymbol("desktopcomputer"),  namedSymbol("laptopcomputer"),
        namedSymbol("gamecontroller"), namedSymbol("pencil.and.ruler"), namedSymbol("music.note")};

    struct DockToggle {
        Uuid id;
        std::string name;
        bool isOn;
    };

    PresetEditorView(DockPreset preset, DockRegistry& registry, LocalKeyEventMonitors& keyMonitors);
    PresetEditorView(const PresetEditorView&) = delete;
    PresetEditorView& operator=(const PresetEditorView&) = delete;

    const Uuid& presetID() const { return draft_.id(); }
    const DockPreset& draft() const { return draft_; }
    // Called after each change of the working copy.
    [[nodiscard]] Cancellable observe(std::function<void()> handler) {
        return changed_.add(std::move(handler));
    }

    // The registry's copy of the preset, handed in at each change of the registry's presets.
    void presetChanged(const DockPreset& preset);

    void setName(std::string name);
    // Any symbol name; a stored one that is not among the choices stays until another is picked.
    void setIcon(std::string icon);
    // One switch per dock in the registry's order; identifiers of docks that no longer exist are
    // kept in the preset but not shown.
    std::vector<DockToggle> dockToggles() const;
    // On appends the dock at the end; off removes every occurrence.
    void setDockAssociated(const Uuid& dockID, bool associated);
    // The text field: empty when there is no trigger; an empty text removes it.
    std::string focusModeText() const { return draft_.focusModeAppBundleID.value_or(""); }
    void setFocusModeText(std::string text);
    // The shortcut recorder, bound to the working copy's hot key.
    HotkeyRecorderView& recorder() { return recorder_; }

    // Always enabled, whatever the working copy holds.
    void apply();

private:
    void changeDraft(const std::function<void(DockPreset&)>& change);

    DockRegistry& registry_;
    DockPreset preset_;
    DockPreset draft_;
    SubscriberList<> changed_;
    HotkeyRecorderView recorder_;
};

} // namespace korvane
