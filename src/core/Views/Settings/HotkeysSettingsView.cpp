/*
 * Builds the hot-key list from the registry's presets at each call, putting a dash where a preset
 * has no shortcut.
 */
#include "Views/Settings/HotkeysSettingsView.hpp"

namespace korvane {

std::vector<HotkeysSettingsView::Row> HotkeysSettingsView::rows() const {
    std::vector<Row> rows;
    for (const DockPreset& preset : *registry_.presets) {
        const bool has = preset.hasHotkey();
        rows.push_back(
            {preset.id(), preset.icon, preset.name, has ? preset.hotkeyDisplayString() : "—", has});
    }
    return rows;
}

} // namespace korvane
