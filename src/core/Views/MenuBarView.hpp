#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Uuid.hpp"
#include "Platform/SymbolName.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/PresetManager.hpp"
#include "Views/MenuBarDockRow.hpp"
#include "Views/TextStyle.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The content of the menu-bar item's popover: the docks (each removable), a one-click new dock,
// the presets with the active one marked, Settings and Quit. Holds no state of its own: every row
// comes from the registry as it is now, and the view asks to be redrawn whenever it publishes.
class MenuBarView {
public:
    // Sizes in points.
    static constexpr double width = 260;
    static constexpr double padding = 8;
    static constexpr double popoverHeight = 400;
    // Above and below each divider.
    static constexpr double dividerPadding = 4;
    // Between the caption, the rows and the button of a section, and between the footer's buttons.
    static constexpr double sectionSpacing = 2;
    static constexpr const char* headerSymbol = namedSymbol("dock.rectangle");
    static constexpr const char* brandName = "Zarvel";
    static constexpr const char* docksCaption = "DOCKS";
    static constexpr const char* presetsCaption = "PRESETS";
    static constexpr const char* newDockTitle = "New Dock…";
    static constexpr const char* newDockSymbol = namedSymbol("plus");
    // In the secondary style, drawn at 60 % opacity on top of it.
    static constexpr const char* removeDockSymbol = namedSymbol("xmark.circle.fill");
    static constexpr double removeDockOpacity = 0.6;
    static constexpr const char* settingsTitle = "Settings…";
    static constexpr const char* settingsSymbol = namedSymbol("gear");
    // Command-"," and Command-"q" (Control on this desktop's keyboard).
    static constexpr char settingsShortcutKey = ',';
    static constexpr const char* quitTitle = "Quit Korvane";
    static constexpr const char* quitSymbol = namedSymbol("power");
    static constexpr char quitShortcutKey = 'q';
    static constexpr const char* activePresetSymbol = namedSymbol("checkmark");
    // The header's brand name; the rows' names and buttons; the section captions and a preset's
    // hot key, which also take the secondary style.
    static constexpr TextStyle brandStyle = TextStyle::headline;
    static constexpr TextStyle rowStyle = TextStyle::callout;
    static constexpr TextStyle captionStyle = TextStyle::caption2;
    static constexpr TextStyle hotkeyStyle = TextStyle::caption2;
    // The width of a row's leading symbol.
    static constexpr double rowSymbolWidth = 18;

    struct PresetRow {
        enum class Mark { none, checkmark, hotkey };
        Uuid id;
        std::string icon;
        std::string name;
        Mark mark = Mark::none;
        // The hot key's text when the mark is `hotkey`.
        std::string hotkeyText;
    };

    MenuBarView(DockRegistry& registry, PresetManager& presetManager, std::function<void()> onOpenSettings,
                std::function<void()> onQuit);
    MenuBarView(const MenuBarView&) = delete;
    MenuBarView& operator=(const MenuBarView&) = delete;

    // "New Dock " and the number of docks plus one.
    static std::string newDockName(std::size_t dockCount);

    std::vector<MenuBarDockRow> dockRows() const;
    std::vector<PresetRow> presetRows() const;
    // The "PRESETS" section and the divider above it show only while there are presets.
    bool showsPresetsSection() const { return !registry_.presets->empty(); }

    // Runs `redraw` after every change of the docks, the presets or the active preset, for as
    // long as the view lives.
    void onChange(std::function<void()> redraw);

    void newDock();
    void activatePreset(const Uuid& id);
    void openSettings();
    void quit();

private:
    DockRegistry& registry_;
    PresetManager& presetManager_;
    std::function<void()> onOpenSettings_;
    std::function<void()> onQuit_;
    std::vector<Cancellable> subscriptions_;
};

} // namespace korvane
