/*
 * Edits a draft of one preset and hands it to the registry on apply. The setters and the
 * recorder's bindings all change the draft through one helper, which notifies the observers
 * afterwards. A second copy keeps the preset as the registry last gave it, so that a repeated
 * announcement of the same preset can be told from a real change and leaves unapplied edits alone.
 */
#include "Views/Settings/PresetEditorView.hpp"

#include <algorithm>

namespace korvane {

// The recorder's bindings reach into the draft and the subscriber list through this object, so the
// recorder is declared after both and is destroyed before them. Recording one shortcut notifies
// observers twice, once for the mask and once for the code.
PresetEditorView::PresetEditorView(DockPreset preset, DockRegistry& registry,
                                   LocalKeyEventMonitors& keyMonitors)
    : registry_(registry)
    , preset_(preset)
    , draft_(std::move(preset))
    , recorder_(Binding<std::uint32_t>(
                    [this] { return draft_.hotkeyModifiers; },
                    [this](std::uint32_t v) { changeDraft([v](DockPreset& p) { p.hotkeyModifiers = v; }); }),
                Binding<std::uint32_t>(
                    [this] { return draft_.hotkeyKeyCode; },
                    [this](std::uint32_t v) { changeDraft([v](DockPreset& p) { p.hotkeyKeyCode = v; }); }),
                keyMonitors) {}

void PresetEditorView::presetChanged(const DockPreset& preset) {
    // Every field counts, the date included: an applied copy always replaces the working copy.
    if (preset == preset_) {
        return;
    }
    preset_ = preset;
    changeDraft([&](DockPreset& draft) { draft = preset; });
}

// The change runs before the helper returns, so capturing the parameter by reference is enough.
void PresetEditorView::setName(std::string name) {
    changeDraft([&](DockPreset& p) { p.name = std::move(name); });
}

void PresetEditorView::setIcon(std::string icon) {
    changeDraft([&](DockPreset& p) { p.icon = std::move(icon); });
}

std::vector<PresetEditorView::DockToggle> PresetEditorView::dockToggles() const {
    std::vector<DockToggle> toggles;
    const auto& ids = draft_.dockConfigurationIDs;
    for (const DockConfiguration& dock : *registry_.docks) {
        toggles.push_back({dock.id(), dock.name, std::find(ids.begin(), ids.end(), dock.id()) != ids.end()});
    }
    return toggles;
}

void PresetEditorView::setDockAssociated(const Uuid& dockID, bool associated) {
    changeDraft([&](DockPreset& p) {
        if (associated) {
            p.dockConfigurationIDs.push_back(dockID);
        } else {
            std::erase(p.dockConfigurationIDs, dockID);
        }
    });
}

void PresetEditorView::setFocusModeText(std::string text) {
    changeDraft([&](DockPreset& p) {
        if (text.empty()) {
            p.focusModeAppBundleID.reset();
        } else {
            p.focusModeAppBundleID = std::move(text);
        }
    });
}

// The comparison copy is left as it is here; it moves on only when a differing preset comes in
// through presetChanged.
void PresetEditorView::apply() {
    registry_.updatePreset(draft_);
}

void PresetEditorView::changeDraft(const std::function<void(DockPreset&)>& change) {
    change(draft_);
    changed_.notify();
}

} // namespace korvane
