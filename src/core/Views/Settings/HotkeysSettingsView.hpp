#pragma once

#include "Foundation/Uuid.hpp"
#include "Services/DockRegistry.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The read-only list of the presets' hot keys. It holds nothing: every call reads the registry.
class HotkeysSettingsView {
public:
    static constexpr std::string_view navigationTitle = "Hotkeys";
    static constexpr std::string_view presetsSectionTitle = "Preset Hotkeys";
    static constexpr std::string_view notesSectionTitle = "Notes";
    static constexpr std::string_view emptyText = "No presets created yet. Go to Presets to add one.";
    static constexpr std::string_view notesText =
        "Hotkeys are set per preset in the Presets settings. Korvane uses Carbon-based global hotkeys that "
        "work even when other apps are active.";

    struct Row {
        Uuid id;
        std::string icon;
        std::string name;
        // The shortcut, or "—" without one.
        std::string hotkeyText;
        // The shortcut in the primary style; the dash in the secondary style.
        bool hotkeyIsPrimary;
    };

    explicit HotkeysSettingsView(const DockRegistry& registry) : registry_(registry) {}

    // In the registry's order; empty when there are no presets (then `emptyText` shows).
    std::vector<Row> rows() const;

private:
    const DockRegistry& registry_;
};

} // namespace korvane
