/*
 * Checks how a preset is read and written as JSON and how its hot key is shown. The reader tests
 * start from complete(), a valid record as a JSON tree, change one member, and pass its text to
 * decode(). The hot key tests skip JSON and build presets directly from a modifier mask and a key
 * code.
 */
#include "Foundation/JsonWriter.hpp"
#include "Models/DockPreset.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

class DockPresetTest : public ::testing::Test {
protected:
    // Its loop gives new presets their creation and change times.
    SimulatedMac mac;

    static DockPreset decode(const std::string& text) { return decodeJson<DockPreset>(parseJson(text)); }
    static DockPreset withHotkey(std::uint32_t modifiers, std::uint32_t keyCode) {
        return DockPreset({.name = "p", .hotkeyModifiers = modifiers, .hotkeyKeyCode = keyCode});
    }
    // Holds the 11 required keys and leaves out focusModeAppBundleID, the optional one. A new
    // required key has to be added here, or the tests that decode this record fail.
    static Json complete() {
        return parseJson(
            R"({"id": "6B29FC40-CA47-1067-B31D-00DD010662DA", "schemaVersion": 1, "name": "Focus",
            "icon": "moon", "hotkeyModifiers": 256, "hotkeyKeyCode": 1, "dockConfigurationIDs": [],
            "appsToLaunch": ["file:///Applications/Mail.app/"], "appsToQuit": [],
            "createdAt": "2024-01-01T00:00:00Z", "modifiedAt": "2024-01-02T00:00:00Z"})");
    }
};

} // namespace

TEST_F(DockPresetTest, NewPresetHasItsDefaultsAndSurvivesWritingAndReading) {
    DockPreset preset({
        .name = "Writing",
        .hotkeyModifiers = DockPreset::commandKey | DockPreset::shiftKey,
        .hotkeyKeyCode = 1,
        .dockConfigurationIDs = {Uuid::random(), Uuid::random()},
        .appsToLaunch = {*Url::parse("file:///Applications/Pages.app/")},
        .appsToQuit = {*Url::parse("file:///Applications/Mail.app/")},
        .focusModeAppBundleID = "com.example.pages",
    });
    EXPECT_EQ(preset.icon, "dock.rectangle");
    EXPECT_EQ(preset.schemaVersion, DockPreset::currentSchemaVersion);
    EXPECT_EQ(preset.createdAt, mac.loop().now());
    EXPECT_EQ(preset.modifiedAt, mac.loop().now());
    // No dates were set, so the equality also needs the simulated time to survive its text form.
    EXPECT_EQ(decode(writeJsonPretty(encodeJson(preset))), preset);

    DockPreset touched = preset;
    touched.modifiedAt = preset.modifiedAt.addingTimeInterval(1);
    EXPECT_NE(touched, preset);
}

TEST_F(DockPresetTest, FocusApplicationIsOptionalAndNeverWrittenAsNull) {
    Json j = complete();
    EXPECT_EQ(decode(j.dump()).focusModeAppBundleID, std::nullopt);
    j["focusModeAppBundleID"] = nullptr;
    const DockPreset preset = decode(j.dump());
    EXPECT_EQ(preset.focusModeAppBundleID, std::nullopt);
    EXPECT_FALSE(encodeJson(preset).contains("focusModeAppBundleID"));
    // The 11 keys of complete(), with no twelfth for the null that was read.
    EXPECT_EQ(encodeJson(preset).size(), 11u);
}

TEST_F(DockPresetTest, StrictReaderRejectsMissingKeysAndBadValues) {
    // Kept in a named variable because items() refers to the object it walks. Keys are erased from
    // a copy, which leaves that walk undisturbed.
    const Json full = complete();
    for (const auto& [key, value] : full.items()) {
        Json j = full;
        j.erase(key);
        EXPECT_THROW(decode(j.dump()), DecodingError) << "without " << key;
    }
    // Each value breaks one rule: 4294967296 is one more than 32 bits can hold, -1 is below zero,
    // and "appsToQuit" is a single text where a list is needed. The optional focus application may
    // be null but not a number.
    const std::pair<const char*, Json> bad[] = {
        {"hotkeyKeyCode", -1},
        {"hotkeyModifiers", 4294967296},
        {"schemaVersion", 1.5},
        {"dockConfigurationIDs", Json::array({"nope"})},
        {"appsToLaunch", Json::array({"not a url"})},
        {"appsToQuit", "file:///Applications/Mail.app/"},
        {"createdAt", 1700000000},
        {"focusModeAppBundleID", 7},
        {"name", Json::object()},
    };
    for (const auto& [key, value] : bad) {
        Json j = complete();
        j[key] = value;
        EXPECT_THROW(decode(j.dump()), DecodingError) << key << " = " << value.dump();
    }
}

TEST_F(DockPresetTest, HotkeyDisplayTexts) {
    struct Case {
        std::uint32_t modifiers;
        std::uint32_t keyCode;
        const char* text;
        bool hasHotkey;
    };
    // Masks add up: 0x300 is 0x100 for ⌘ plus 0x200 for ⇧, and 0x1800 is 0x800 for ⌥ plus 0x1000
    // for ⌃. Symbols appear in the order ⌘⌥⌃⇧ whatever the mask. A code without a known name is
    // shown as its number in brackets, and a zero mask or a zero code means there is no hot key.
    const Case cases[] = {
        {0x300, 1, "⌘⇧S", true},
        {0x1800, 122, "⌥⌃F1", true},
        {0x100, 36, "⌘(36)", true},
        {0x1B00, 0x2D, "⌘⌥⌃⇧N", true},
        {0x100, 111, "⌘F12", true},
        {0x100, 49, "⌘(49)", true},
        {0x100, 27, "⌘-", true},
        {0x4000, 12, "Q", true}, // bits outside the four modifiers show
                                 // nothing
        {0, 12, "None", false},
        {0x100, 0, "None", false}, // the A key cannot carry a hot key
    };
    for (const auto& c : cases) {
        const DockPreset preset = withHotkey(c.modifiers, c.keyCode);
        EXPECT_EQ(preset.hotkeyDisplayString(), c.text);
        EXPECT_EQ(preset.hasHotkey(), c.hasHotkey) << c.text;
    }
}
