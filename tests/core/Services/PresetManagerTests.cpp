/*
 * Checks how activating a preset plays out across a simulated Mac. A test adds presets to the
 * registry, then sets one off by a direct call, a hot key press or an application coming to the
 * front. The results are read back from the simulated workspace, the log, the analytics counters
 * and the registry's active preset id. The fixture's objects share one simulated Mac, and queued
 * work runs only when its loop is run, so a step that depends on such work runs the loop first.
 */
#include "Services/Analytics.hpp"
#include "Services/PresetManager.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

constexpr std::uint32_t keyF = 3;
constexpr std::uint32_t keyG = 5;

// The URL is built with the same directory flag as the fixture's mail and music, so that equal
// paths give equal URLs. Without a bundleID, the application can be matched by its URL alone,
// which is enough for quitting.
RunningApplication app(std::int32_t pid, const std::string& path, std::optional<std::string> bundleID = {}) {
    RunningApplication application;
    application.processIdentifier = pid;
    application.bundleUrl = Url::fileUrl(path, true);
    application.bundleIdentifier = std::move(bundleID);
    return application;
}

class PresetManagerTest : public ::testing::Test {
protected:
    // Declared first because the members below are built from it. Members are destroyed in reverse
    // order, so the manager goes before the registry and engine it was given.
    SimulatedMac mac;
    ScreenMonitor screens{mac.screens(), mac.notificationCenter()};
    DockRegistry registry{screens, DockRegistry::appSupportURL(), mac.scheduler(),
                          mac.userDefaults().standard()};
    HotkeyEngine engine{mac.hotKeys(), mac.scheduler()};
    PresetManager manager{registry, engine, mac.workspace(), mac.scheduler()};
    const Url mail = Url::fileUrl("/Applications/Mail.app", true);
    const Url music = Url::fileUrl("/Applications/Music.app", true);

    // Runs the loop after adding, so that work queued by the list change, such as rebinding hot
    // keys, is done before the test goes on.
    DockPreset add(DockPreset::Parameters parameters) {
        const DockPreset preset(std::move(parameters));
        registry.addPreset(preset);
        mac.loop().runPending();
        return preset;
    }
    // Runs the loop before reading, so that a count still queued is included. An event that was
    // never counted has no entry and reads as 0.
    std::int64_t switches() {
        mac.loop().runPending();
        const auto& counters = Analytics::shared().counters();
        const auto it = counters.find(Analytics::Event::presetSwitched);
        return it == counters.end() ? 0 : it->second;
    }
};

} // namespace

TEST_F(PresetManagerTest, ActivationLaunchesThenQuitsRecordsAndCountsOnce) {
    mac.userDefaults().standard().set("analyticsEnabled", true);
    mac.http().enqueueFailure("offline"); // keep the counts in memory
    mac.workspace().running = {app(1, "/Applications/Music.app"), app(2, "/Applications/Music.app"),
                               app(3, "/Applications/Mail.app")};
    // No bundle URL is set, so nothing in appsToQuit can match it: process 4 must be missing from
    // the requests below.
    RunningApplication noBundle;
    noBundle.processIdentifier = 4;
    mac.workspace().running.push_back(noBundle);
    // Mail is in both lists: it is opened, and its running process 3 is asked to quit as well.
    const DockPreset focus = add({.name = "Focus", .appsToLaunch = {mail}, .appsToQuit = {music, mail}});

    manager.activate(focus.id());
    ASSERT_EQ(mac.workspace().openedApplications().size(), 1u);
    EXPECT_EQ(mac.workspace().openedApplications()[0].url, mail);
    EXPECT_FALSE(mac.workspace().openedApplications()[0].configuration.activates);
    std::vector<std::int32_t> asked;
    for (const auto& request : mac.workspace().terminationRequests()) {
        asked.push_back(request.processIdentifier);
    }
    // Music runs twice, and both processes are asked, not just the first one found.
    EXPECT_EQ(asked, (std::vector<std::int32_t>{1, 2, 3}));
    // The star reads the registry's value, which is itself an optional id, so comparing is valid
    // even when no preset is active.
    EXPECT_EQ(*registry.activePresetID, focus.id());
    EXPECT_TRUE(mac.log().contains("Preset activated: Focus.", "preset"));
    EXPECT_EQ(switches(), 1);

    manager.activate(focus.id()); // again: every step again
    EXPECT_EQ(mac.workspace().openedApplications().size(), 2u);
    EXPECT_EQ(switches(), 2);
}

TEST_F(PresetManagerTest, UnknownPresetsAndFailedLaunchesAreLogged) {
    const Uuid missing = Uuid::random();
    manager.activate(missing);
    EXPECT_TRUE(mac.log().contains("Preset " + missing.uuidString() + " not found.", "preset"));
    EXPECT_EQ(*registry.activePresetID, std::nullopt);

    mac.workspace().openApplicationError = "No such application";
    const DockPreset preset = add({.name = "Broken", .appsToLaunch = {mail}});
    manager.activate(preset.id());
    // The launch error is looked for only after the loop has run, as it may be reported later than
    // activate() returns.
    mac.loop().runPending();
    EXPECT_TRUE(mac.log().contains("Failed to launch Mail.app: No such application.", "preset"));
    // A failed launch doesn't undo the switch: the preset still becomes the active one.
    EXPECT_EQ(*registry.activePresetID, preset.id());
}

TEST_F(PresetManagerTest, HotKeysFollowThePresetList) {
    const DockPreset first =
        add({.name = "First", .hotkeyModifiers = DockPreset::commandKey, .hotkeyKeyCode = keyF});
    const DockPreset second =
        add({.name = "Second", .hotkeyModifiers = DockPreset::commandKey, .hotkeyKeyCode = keyG});
    add({.name = "No key"});
    EXPECT_TRUE(mac.log().contains("Hotkeys rebound for 2 presets.", "preset"));
    // The list has changed three times by now, yet the ids are still 1 and 2 in list order:
    // rebinding doesn't use up numbers.
    EXPECT_EQ(engine.carbonId(first.id()), 1u);
    EXPECT_EQ(engine.carbonId(second.id()), 2u);

    mac.hotKeys().press(keyG, DockPreset::commandKey);
    mac.loop().runPending();
    EXPECT_EQ(*registry.activePresetID, second.id());

    registry.removePreset(second.id());
    mac.loop().runPending();
    EXPECT_EQ(mac.hotKeys().press(keyG, DockPreset::commandKey), HotKeyStatus::eventNotHandledErr);
    // The registry still holds First, so it is the empty list passed here that clears its hot key.
    manager.rebindHotkeys({});
    EXPECT_TRUE(mac.log().contains("Hotkeys rebound for 0 presets."));
    EXPECT_TRUE(mac.hotKeys().registrations().empty());
}

// A mask with none of command, shift, option and control would take the bare letter from every
// application: the hot key is refused and logged, and the preset keeps everything else.
TEST_F(PresetManagerTest, AHotKeyWithoutAModifierKeyIsRefusedAndThePresetStillWorks) {
    constexpr std::uint32_t keyS = 1;
    constexpr std::uint32_t keyE = 14;
    constexpr std::uint32_t capsLock = 0x400;
    const DockPreset caps = add({.name = "Caps",
                                 .hotkeyModifiers = capsLock,
                                 .hotkeyKeyCode = keyS,
                                 .focusModeAppBundleID = "com.example.Editor"});
    // 0x20000 is the 131072 in the message below, as 0x400 is the 1024.
    const DockPreset unknown =
        add({.name = "Unknown bit", .hotkeyModifiers = 0x20000, .hotkeyKeyCode = keyE});
    const DockPreset held =
        add({.name = "Held", .hotkeyModifiers = capsLock | DockPreset::shiftKey, .hotkeyKeyCode = keyF});

    EXPECT_FALSE(engine.isRegistered(caps.id()));
    EXPECT_FALSE(engine.isRegistered(unknown.id()));
    EXPECT_TRUE(mac.log().contains("Failed to register hotkey (keyCode: 1, modifiers: 1024): OSStatus -50.",
                                   "preset"));
    EXPECT_TRUE(mac.log().contains(
        "Failed to register hotkey (keyCode: 14, modifiers: 131072): OSStatus -50.", "preset"));
    EXPECT_TRUE(engine.isRegistered(held.id())) << "Caps Lock beside a modifier key is no harm";
    EXPECT_EQ(mac.hotKeys().registrations().size(), 1u);

    // The refused hot key belongs to the same preset as this bundle identifier, so its focus
    // trigger must still work.
    mac.workspace().launch(app(7, "/Applications/Editor.app", "com.example.Editor"));
    mac.workspace().activate(7);
    EXPECT_EQ(*registry.activePresetID, caps.id());
}

TEST_F(PresetManagerTest, TheFocusApplicationTriggersTheFirstMatchingPresetOnce) {
    const DockPreset writing = add({.name = "Writing", .focusModeAppBundleID = "com.example.Editor"});
    add({.name = "Later twin", .focusModeAppBundleID = "com.example.Editor"});
    mac.workspace().launch(app(7, "/Applications/Editor.app", "com.example.Editor"));
    mac.workspace().launch(app(8, "/Applications/Other.app", "com.example.editor"));

    mac.workspace().activate(8); // letter case differs: no trigger
    EXPECT_EQ(*registry.activePresetID, std::nullopt);
    mac.workspace().activate(7);
    EXPECT_EQ(*registry.activePresetID, writing.id());
    EXPECT_TRUE(mac.log().contains("Focus Mode trigger: com.example.Editor → preset 'Writing'.", "preset"));

    // Cleared so that the message from the first trigger can't be mistaken for a second one.
    mac.log().clear();
    // Moves the front away from process 7, so that the next line is a real change of application
    // and only the active preset id can hold the trigger back.
    mac.workspace().activate(8);
    mac.workspace().activate(7); // already the active preset
    EXPECT_FALSE(mac.log().contains("Focus Mode trigger: com.example.Editor → preset 'Writing'."));
}
