/*
 * Tests the control that records a keyboard shortcut. While it records, a local key monitor
 * receives the key events; the first acceptable one is written through two bindings, one for the
 * modifiers and one for the key code, and recording ends. The fixture supplies both values and a
 * simulated monitor, so tests can send keys, read what was stored and count the monitors
 * installed. Stopping, clearing or destroying the recorder must also remove its monitor.
 */
#include "SimLocalKeyEventMonitors.hpp"
#include "SimulatedMac.hpp"
#include "Views/Settings/HotkeyRecorderView.hpp"

#include <gtest/gtest.h>
#include <memory>

using namespace korvane;

namespace {

namespace F = KeyEventFlags;
// A modifier flag outside the four that a shortcut may use. Tests add it to key events to show
// that it neither makes a shortcut valid nor ends up in the stored mask.
constexpr std::uint32_t capsLock = 1u << 16;

class HotkeyRecorderViewTest : public ::testing::Test {
protected:
    SimulatedMac mac; // names the modifiers
    SimLocalKeyEventMonitors keys;
    std::uint32_t modifiers = 0;
    std::uint32_t keyCode = 0;
    // Logs each write by name, so tests can check the order and also that nothing was written.
    std::vector<std::string> writes;
    // Declared last because make() uses the members above. It is also destroyed first, so keys
    // still exists when a recorder gives up its monitor.
    std::unique_ptr<HotkeyRecorderView> recorder = make();

    std::unique_ptr<HotkeyRecorderView> make() {
        return std::make_unique<HotkeyRecorderView>(Binding<std::uint32_t>([this] { return modifiers; },
                                                                           [this](std::uint32_t v) {
                                                                               modifiers = v;
                                                                               writes.push_back("modifiers");
                                                                           }),
                                                    Binding<std::uint32_t>([this] { return keyCode; },
                                                                           [this](std::uint32_t v) {
                                                                               keyCode = v;
                                                                               writes.push_back("keyCode");
                                                                           }),
                                                    keys);
    }
};

} // namespace

TEST_F(HotkeyRecorderViewTest, RecordsTheFirstKeyPressedWithAModifier) {
    EXPECT_EQ(recorder->displayString(), "None");
    EXPECT_FALSE(recorder->usesPrimaryStyle());
    EXPECT_FALSE(recorder->showsClearButton());
    EXPECT_EQ(recorder->recordButtonTitle(), "Record");

    recorder->toggleRecording();
    EXPECT_EQ(recorder->recordButtonTitle(), "Press shortcut…");
    EXPECT_EQ(keys.installedCount(), 1u);
    // Escape, Delete and a letter without a modifier, and a modifier alone, are swallowed and change
    // nothing; so is Command with the A key (code 0).
    EXPECT_TRUE(keys.keyDown(53));
    EXPECT_TRUE(keys.keyDown(51));
    EXPECT_TRUE(keys.keyDown(12, capsLock));
    EXPECT_TRUE(keys.modifiersChanged(F::command));
    EXPECT_TRUE(keys.modifiersChanged(0));
    EXPECT_TRUE(keys.keyDown(0, F::command));
    EXPECT_TRUE(*recorder->isRecording);
    EXPECT_TRUE(writes.empty());

    // Shift alone is enough of a modifier. The stored mask uses its own bits, with Shift as 0x200,
    // and not the flags of the key event.
    EXPECT_TRUE(keys.keyDown(49, F::shift));
    EXPECT_EQ(modifiers, 0x200u);
    EXPECT_EQ(keyCode, 49u);
    // Both values are written once, modifiers first, so whoever watches the key code finds the new
    // mask already in place.
    EXPECT_EQ(writes, (std::vector<std::string>{"modifiers", "keyCode"}));
    EXPECT_FALSE(*recorder->isRecording);
    EXPECT_EQ(keys.installedCount(), 0u);
    // Key code 49 has no short name here, so its number is shown instead.
    EXPECT_EQ(recorder->displayString(), "⇧Key 49");
    EXPECT_TRUE(recorder->usesPrimaryStyle());
    EXPECT_TRUE(recorder->showsClearButton());
    // The keyboard is back: the next key reaches the window.
    EXPECT_FALSE(keys.keyDown(12, F::command));
}

TEST_F(HotkeyRecorderViewTest, ShowsModifiersInCommandOptionControlShiftOrder) {
    recorder->toggleRecording();
    keys.keyDown(111, F::shift | F::control | F::option | F::command | capsLock);
    // Command 0x100, Shift 0x200, Option 0x800 and Control 0x1000 add up to 0x1B00. Caps Lock was
    // held too but leaves no bit.
    EXPECT_EQ(modifiers, 0x1B00u);
    EXPECT_EQ(keyCode, 111u);
    EXPECT_EQ(recorder->displayString(), "⌘⌥⌃⇧F12");

    struct Case {
        std::uint32_t modifiers;
        std::uint32_t keyCode;
        const char* text;
    };
    // Both the mask and the key code must be nonzero for a shortcut to be shown; the rows with a
    // zero in either give \"None\".
    for (const auto& c : std::vector<Case>{
             {0x100 | 0x200, 96, "⌘⇧F5"},
             {0x1000, 29, "⌃0"},
             {0x800, 27, "⌥-"},
             {0x100, 36, "⌘Key 36"},
             {0x100, 0, "None"}, // a mask with key code 0 (A) is no shortcut
             {0, 12, "None"},
             {0x4000, 12, "Q"}, // a bit outside the four shows no glyph
         }) {
        // Set directly, not through the bindings' setters: the text is worked out from the current
        // values on each call, so one recorder serves every row.
        modifiers = c.modifiers;
        keyCode = c.keyCode;
        EXPECT_EQ(recorder->displayString(), c.text);
    }
}

TEST_F(HotkeyRecorderViewTest, StoppingOrClearingEndsRecordingWithOneMonitorAtMost) {
    modifiers = 0x100;
    keyCode = 1;
    recorder->toggleRecording();
    // The second toggle stops recording without a key, so the earlier shortcut, Command with key
    // code 1, is kept and still shown.
    recorder->toggleRecording();
    EXPECT_FALSE(*recorder->isRecording);
    EXPECT_EQ(keys.installedCount(), 0u);
    EXPECT_EQ(recorder->displayString(), "⌘S");

    recorder->toggleRecording();
    // Clearing while recording does two things: it sets both values to 0 and ends the recording,
    // which removes the monitor.
    recorder->clearHotkey();
    EXPECT_EQ(modifiers, 0u);
    EXPECT_EQ(keyCode, 0u);
    EXPECT_FALSE(*recorder->isRecording);
    EXPECT_EQ(keys.installedCount(), 0u);
    EXPECT_EQ(recorder->displayString(), "None");
    EXPECT_FALSE(recorder->showsClearButton());
}

TEST_F(HotkeyRecorderViewTest, ARecorderRemovedWhileRecordingGivesTheKeyboardBack) {
    recorder->toggleRecording();
    ASSERT_EQ(keys.installedCount(), 1u);
    // Destroying the recorder removes the monitor, so the key sent next is not swallowed and does
    // not reach the bindings.
    recorder.reset();
    EXPECT_EQ(keys.installedCount(), 0u);
    EXPECT_FALSE(keys.keyDown(12, F::command));
    EXPECT_EQ(modifiers, 0u);
}

TEST_F(HotkeyRecorderViewTest, RecordingWithoutAMonitorStillEnds) {
    // Makes the simulated system refuse the monitor. The recorder still enters its recording
    // state, and the second toggle must end it although there is no monitor to remove.
    keys.refuseInstall = true;
    recorder->toggleRecording();
    EXPECT_TRUE(*recorder->isRecording);
    recorder->toggleRecording();
    EXPECT_FALSE(*recorder->isRecording);
}
