#pragma once

#include "Foundation/Binding.hpp"
#include "Foundation/Published.hpp"
#include "Platform/LocalKeyEventMonitors.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

// The control that gives a preset its global shortcut: shows the shortcut, records a new one from
// the next key pressed with a modifier, and clears it. It owns no shortcut: it reads and writes
// the caller's modifier mask and key code. While recording, every key event of the application
// goes to the recorder and no further.
class HotkeyRecorderView {
public:
    HotkeyRecorderView(Binding<std::uint32_t> modifiers, Binding<std::uint32_t> keyCode,
                       LocalKeyEventMonitors& monitors);
    HotkeyRecorderView(const HotkeyRecorderView&) = delete;
    HotkeyRecorderView& operator=(const HotkeyRecorderView&) = delete;
    // A recorder that goes away while recording gives the keyboard back: its monitor is removed.
    ~HotkeyRecorderView();

    bool hasHotkey() const;
    // "None", or the modifiers as the platform names them (Command, Option, Control, Shift) and the
    // key's name.
    std::string displayString() const;
    // Drawn in the primary style with a shortcut, in the secondary style without.
    bool usesPrimaryStyle() const { return hasHotkey(); }
    bool showsClearButton() const { return hasHotkey(); }
    std::string recordButtonTitle() const { return *isRecording ? "Press shortcut…" : "Record"; }

    // The record button.
    void toggleRecording();
    // The "Clear" button: empties the shortcut and ends any recording.
    void clearHotkey();

    Published<bool> isRecording{false};

    // The Carbon mask bits for the Command, Option, Control and Shift flags of a key event.
    static std::uint32_t carbonModifiers(std::uint32_t eventFlags);
    // The key's name, or "Key " and the decimal code for a key without one.
    static std::string keyCodeLabel(std::uint32_t keyCode);

private:
    void startRecording();
    void stopRecording();
    void handle(const LocalKeyEvent& event);

    Binding<std::uint32_t> modifiers_;
    Binding<std::uint32_t> keyCode_;
    LocalKeyEventMonitors& monitors_;
    std::optional<LocalKeyEventMonitors::Token> monitor_;
};

} // namespace korvane
