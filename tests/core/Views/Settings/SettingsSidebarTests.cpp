/*
 * Checks the sidebar of the settings window and the page that lists the presets' hot keys. The
 * sidebar publishes its selection to subscribers, and choosing the section already selected
 * publishes nothing. The hot key page reads the registry when its rows are asked for, so presets
 * added after it was built show up.
 */
#include "SettingsFixture.hpp"
#include "Views/Settings/HotkeysSettingsView.hpp"
#include "Views/Settings/SettingsSidebar.hpp"

using namespace korvane;

TEST(SettingsSidebar, ListsTheSixSectionsInOrderAndHighlightsOnlyTheSelectedOne) {
    SettingsSidebar sidebar(SettingsSection::docks);
    std::vector<std::string> rows;
    for (const auto& row : sidebar.rows()) {
        // Folds a row into one text with a star for the selected one, so a single comparison
        // covers order, titles, icons and highlight.
        rows.push_back(std::string(row.title) + "|" + std::string(row.icon) + (row.isSelected ? "*" : ""));
    }
    EXPECT_EQ(rows,
              (std::vector<std::string>{"General|gear", "Docks|dock.rectangle*", "Presets|square.stack.3d.up",
                                        "Hotkeys|keyboard", "Window Snap|macwindow.and.cursorarrow",
                                        "Updates|arrow.down.circle"}));
    EXPECT_EQ(SettingsSection::fromRawValue("Window Snap"), SettingsSection::rurudeDeze);
    // The lookup respects case: "General" is the title, so "general" finds nothing.
    EXPECT_EQ(SettingsSection::fromRawValue("general"), std::nullopt);
}

TEST(SettingsSidebar, OnlyADifferentSectionRebuildsThePage) {
    SettingsSidebar sidebar(SettingsSection::general);
    std::vector<SettingsSection> shown;
    // Subscribing delivers the current section at once, which is the first entry expected below.
    auto subscription = sidebar.selection.sink([&](SettingsSection s) { shown.push_back(s); });
    sidebar.select(SettingsSection::general);
    sidebar.select(SettingsSection::updates);
    sidebar.select(SettingsSection::updates);
    EXPECT_EQ(shown, (std::vector<SettingsSection>{SettingsSection::general, SettingsSection::updates}));
}

class HotkeysSettingsViewTest : public SettingsFixture {};

TEST_F(HotkeysSettingsViewTest, ShowsEachPresetsHotKeyOrADash) {
    const HotkeysSettingsView page(registry);
    EXPECT_TRUE(page.rows().empty());
    registry.addPreset(DockPreset(
        {.name = "Work", .icon = "desktopcomputer", .hotkeyModifiers = 0x300, .hotkeyKeyCode = 96}));
    // Both halves are needed: a key code of 0, or modifiers of 0 as in the next preset, gives a
    // dash.
    registry.addPreset(DockPreset({.name = "Work", .hotkeyModifiers = 0x100, .hotkeyKeyCode = 0}));
    registry.addPreset(DockPreset({.name = "Keys", .hotkeyModifiers = 0, .hotkeyKeyCode = 12}));
    // 0x800 is the option key; a key code without a display name is shown as its number in
    // brackets.
    registry.addPreset(DockPreset({.name = "Space", .hotkeyModifiers = 0x800, .hotkeyKeyCode = 49}));
    const auto rows = page.rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].icon, "desktopcomputer");
    EXPECT_EQ(rows[0].hotkeyText, "⌘⇧F5");
    EXPECT_TRUE(rows[0].hotkeyIsPrimary);
    EXPECT_EQ(rows[1].name, "Work");
    EXPECT_EQ(rows[1].hotkeyText, "—");
    EXPECT_FALSE(rows[1].hotkeyIsPrimary);
    EXPECT_EQ(rows[2].hotkeyText, "—");
    EXPECT_EQ(rows[3].hotkeyText, "⌥(49)");
}
