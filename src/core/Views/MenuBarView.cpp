/*
 * Builds the menu-bar popover's rows from the registry and passes the user's choices on. The row
 * methods read the registry afresh on each call, so after a change the caller only has to ask
 * again, which is what onChange prompts. New docks go to the registry, activation goes to the
 * preset manager, and Settings and Quit run the callbacks given at construction.
 */
#include "Views/MenuBarView.hpp"

#include "Platform/SymbolName.hpp"

namespace korvane {

MenuBarView::MenuBarView(DockRegistry& registry, PresetManager& presetManager,
                         std::function<void()> onOpenSettings, std::function<void()> onQuit)
    : registry_(registry)
    , presetManager_(presetManager)
    , onOpenSettings_(std::move(onOpenSettings))
    , onQuit_(std::move(onQuit)) {}

std::string MenuBarView::newDockName(std::size_t dockCount) {
    // With two docks the next is "New Dock 3"; the number comes from the count alone, not from the
    // names in use.
    return "New Dock " + std::to_string(dockCount + 1);
}

std::vector<MenuBarDockRow> MenuBarView::dockRows() const {
    std::vector<MenuBarDockRow> rows;
    for (const auto& dock : *registry_.docks) {
        rows.push_back({dock, &registry_});
    }
    return rows;
}

std::vector<MenuBarView::PresetRow> MenuBarView::presetRows() const {
    std::vector<PresetRow> rows;
    for (const auto& preset : *registry_.presets) {
        PresetRow row{preset.id(), preset.icon, preset.name, PresetRow::Mark::none, {}};
        // The active mark wins: an active preset that also has a hot key gets the checkmark and an
        // empty hotkeyText.
        if (*registry_.activePresetID == preset.id()) {
            row.mark = PresetRow::Mark::checkmark;
        } else if (preset.hasHotkey()) {
            row.mark = PresetRow::Mark::hotkey;
            row.hotkeyText = preset.hotkeyDisplayString();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void MenuBarView::onChange(std::function<void()> redraw) {
    // Each publisher hands its current value on subscribing; only later changes need a redraw.
    auto subscribing = std::make_shared<bool>(true);
    // The parameter is generic because the publishers carry different types. The handler's copies
    // share one flag, so clearing it once at the end arms them all.
    auto handler = [redraw = std::move(redraw), subscribing](const auto&) {
        if (!*subscribing) {
            redraw();
        }
    };
    subscriptions_.push_back(registry_.docks.sink(handler));
    subscriptions_.push_back(registry_.presets.sink(handler));
    subscriptions_.push_back(registry_.activePresetID.sink(handler));
    *subscribing = false;
}

void MenuBarView::newDock() {
    DockConfiguration::Parameters parameters;
    parameters.name = newDockName(registry_.docks->size());
    registry_.addDock(DockConfiguration(std::move(parameters)));
}

void MenuBarView::activatePreset(const Uuid& id) {
    presetManager_.activate(id);
}

void MenuBarView::openSettings() {
    onOpenSettings_();
}

void MenuBarView::quit() {
    onQuit_();
}

} // namespace korvane
