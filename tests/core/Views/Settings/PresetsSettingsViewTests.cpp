/*
 * Drives the page that lists dock presets, and the editor it opens for the selected one, over a
 * simulated Mac. The page adds, selects and removes presets in the registry, while the editor
 * holds a working copy that reaches the registry only through apply. The recorder takes its keys
 * from the fixture's simulated monitors, so a test toggles recording first and then sends a key
 * event. Where hot key registration matters, the loop has to run after apply before the result is
 * read.
 */
#include "Foundation/FileIO.hpp"
#include "Services/HotkeyEngine.hpp"
#include "Services/PresetManager.hpp"
#include "SettingsFixture.hpp"
#include "Views/Settings/PresetsSettingsView.hpp"

using namespace korvane;

namespace {

class PresetsSettingsViewTest : public SettingsFixture {
protected:
    // The registry and the key monitors are base class members, so they exist before the page and
    // outlive it.
    PresetsSettingsView page{registry, keys};

    // Dereferences without a check, so a preset the registry holds must be selected first;
    // otherwise the pointer is null.
    PresetEditorView& editor() { return *page.editor(); }
    // Reads the registry's copy, not the editor's draft, so a test can tell whether an edit was
    // applied.
    const DockPreset& stored(std::size_t index) const { return (*registry.presets)[index]; }
};

} // namespace

TEST_F(PresetsSettingsViewTest, StartsEmptyAndAddsNumberedPresetsThatAreSelectedAtOnce) {
    EXPECT_TRUE(page.rows().empty());
    EXPECT_FALSE(page.canRemove());
    EXPECT_EQ(page.placeholder(), (EmptySelectionPlaceholder{"No Preset Selected", "square.stack.3d.up",
                                                             "Select a preset to configure it."}));
    // The number in a new name is the count of presets plus one, whatever the others are called:
    // three named "Old" give "Preset 4".
    for (int i = 0; i < 3; ++i) {
        registry.addPreset(DockPreset({.name = "Old"}));
    }
    page.addPreset();
    const DockPreset& added = stored(3);
    EXPECT_EQ(added.name, "Preset 4");
    EXPECT_EQ(added.icon, "dock.rectangle");
    EXPECT_FALSE(added.hasHotkey());
    EXPECT_TRUE(added.dockConfigurationIDs.empty());
    EXPECT_EQ(added.focusModeAppBundleID, std::nullopt);
    EXPECT_TRUE(fileExists("presets", added.id()));
    EXPECT_EQ(page.selectedPresetID(), added.id());
    EXPECT_EQ(page.rows()[3].subtitle, "No hotkey");
    ASSERT_NE(page.editor(), nullptr);
    EXPECT_EQ(editor().presetID(), added.id());
}

TEST_F(PresetsSettingsViewTest, RemovingAndAddingAgainRepeatsAName) {
    page.addPreset();
    const Uuid first = *page.selectedPresetID();
    page.addPreset();
    page.selectPreset(first);
    page.removeSelected();
    EXPECT_FALSE(fileExists("presets", first));
    EXPECT_EQ(page.editor(), nullptr);
    // One preset is left after the removal, so count plus one gives 2 again. Names may repeat;
    // only the id tells presets apart.
    page.addPreset();
    EXPECT_EQ(stored(0).name, "Preset 2");
    EXPECT_EQ(stored(1).name, "Preset 2");
}

TEST_F(PresetsSettingsViewTest, EditsReachTheRegistryOnlyByApply) {
    page.addPreset();
    const Uuid id = *page.selectedPresetID();
    // Copied by value, because apply changes the stored date that this one is compared with.
    const Date created = stored(0).modifiedAt;
    editor().setName("Renamed");
    EXPECT_EQ(stored(0).name, "Preset 1");
    // Another preset and back: the unapplied name is gone.
    page.addPreset();
    page.selectPreset(id);
    EXPECT_EQ(editor().draft().name, "Preset 1");

    // Moves the simulated clock on, so that the strict comparison below has a later date to find.
    mac.loop().advance(1);
    editor().apply(); // unchanged, still written with a new date
    EXPECT_GT(stored(0).modifiedAt.timeIntervalSince1970(), created.timeIntervalSince1970());
    EXPECT_EQ(editor().draft(), stored(0));
}

TEST_F(PresetsSettingsViewTest, TheRecorderWritesTheWorkingCopysHotKeyAndApplyRegistersIt) {
    // These two link the registry to the simulated system's hot keys. The page itself only stores
    // a shortcut.
    HotkeyEngine engine(mac.hotKeys(), mac.scheduler());
    PresetManager manager(registry, engine, mac.workspace(), mac.scheduler());
    page.addPreset();
    editor().recorder().toggleRecording();
    keys.keyDown(96, KeyEventFlags::command | KeyEventFlags::shift);
    // Command is 0x100 and shift is 0x200, together 0x300.
    EXPECT_EQ(editor().draft().hotkeyModifiers, 0x300u);
    EXPECT_EQ(editor().draft().hotkeyKeyCode, 96u);
    EXPECT_EQ(page.rows()[0].subtitle, "No hotkey"); // not applied yet
    editor().apply();
    // Registration comes after apply, through the loop.
    mac.loop().runPending();
    EXPECT_EQ(page.rows()[0].subtitle, "⌘⇧F5");
    EXPECT_EQ(mac.hotKeys().registrations().size(), 1u);

    // A shortcut the system already gives to someone else is saved all the same; the
    // registration's failure is logged.
    mac.hotKeys().registerStatus = -9878;
    page.addPreset();
    editor().recorder().toggleRecording();
    keys.keyDown(96, KeyEventFlags::command | KeyEventFlags::shift);
    editor().apply();
    mac.loop().runPending();
    EXPECT_EQ(stored(1).hotkeyDisplayString(), "⌘⇧F5");
    // 768 is 0x300 in decimal, the same modifiers the draft held.
    EXPECT_TRUE(
        mac.log().contains("Failed to register hotkey (keyCode: 96, modifiers: 768): OSStatus -9878."));
}

TEST_F(PresetsSettingsViewTest, LeavingTheEditorWhileRecordingReleasesTheKeyboard) {
    page.addPreset();
    editor().recorder().toggleRecording();
    ASSERT_EQ(keys.installedCount(), 1u);
    page.selectPreset(std::nullopt);
    EXPECT_EQ(keys.installedCount(), 0u);
    EXPECT_FALSE(keys.keyDown(12, KeyEventFlags::command));
}

TEST_F(PresetsSettingsViewTest, DockTogglesAppendAndRemoveAndKeepUnknownDocks) {
    registry.addDock(DockConfiguration({.name = "A"}));
    registry.addDock(DockConfiguration({.name = "B"}));
    const Uuid a = (*registry.docks)[0].id();
    // An id that no dock has. The editor offers no toggle for it but must carry it along in the
    // list.
    const Uuid gone = Uuid::random();
    registry.addPreset(DockPreset({.name = "P", .icon = "custom.symbol", .dockConfigurationIDs = {gone}}));
    page.selectPreset(stored(0).id());
    auto toggles = editor().dockToggles();
    ASSERT_EQ(toggles.size(), 2u);
    EXPECT_EQ(toggles[0].name, "A");
    EXPECT_FALSE(toggles[0].isOn);
    // Switching off removes the id and switching on appends it, so it ends up once, after the
    // unknown one.
    editor().setDockAssociated(a, true);
    editor().setDockAssociated(a, false);
    editor().setDockAssociated(a, true);
    EXPECT_EQ(editor().draft().dockConfigurationIDs, (std::vector<Uuid>{gone, a}));
    EXPECT_TRUE(editor().dockToggles()[0].isOn);

    // The trailing space shows that the text is stored untrimmed. Only empty text becomes no
    // value, and then the key is left out of the file.
    editor().setFocusModeText("com.example.Xcode ");
    editor().apply();
    EXPECT_EQ(stored(0).focusModeAppBundleID, "com.example.Xcode ");
    EXPECT_EQ(stored(0).icon, "custom.symbol"); // kept until another symbol is picked
    editor().setFocusModeText("");
    editor().apply();
    EXPECT_EQ(stored(0).focusModeAppBundleID, std::nullopt);
    const std::string file = readFile(data / "presets" / (stored(0).id().uuidString() + ".json"));
    EXPECT_EQ(file.find("focusModeAppBundleID"), std::string::npos);
}

TEST_F(PresetsSettingsViewTest, TheTwentyFirstPresetIsRefusedButStillSelected) {
    for (int i = 0; i < 20; ++i) {
        registry.addPreset(DockPreset({.name = "P"}));
    }
    // The registry refuses the new preset, yet the page selects its id. That id matches nothing
    // stored, so there is no editor, but removal is enabled; removing only clears the selection
    // and leaves the 20 alone.
    page.addPreset();
    EXPECT_EQ(registry.presets->size(), 20u);
    EXPECT_TRUE(mac.log().contains("Max preset count (20) reached.", "preset"));
    EXPECT_TRUE(page.canRemove());
    EXPECT_EQ(page.editor(), nullptr);
    EXPECT_TRUE(page.placeholder().has_value());
    page.removeSelected();
    EXPECT_EQ(registry.presets->size(), 20u);
    EXPECT_FALSE(page.canRemove());
}
