/*
 * Records a shortcut from key events into a modifier mask and key code that the caller owns.
 * Starting a recording installs a swallowing monitor that feeds each event to the handler, and the
 * first key down with a modifier and a nonzero code is stored and ends the recording. The
 * monitor's token is held only while a monitor is installed, which lets stopping be called at any
 * time, recording or not.
 */
#include "Views/Settings/HotkeyRecorderView.hpp"

#include "Models/DockPreset.hpp"
#include "Platform/Platform.hpp"

namespace korvane {

HotkeyRecorderView::HotkeyRecorderView(Binding<std::uint32_t> modifiers, Binding<std::uint32_t> keyCode,
                                       LocalKeyEventMonitors& monitors)
    : modifiers_(std::move(modifiers)), keyCode_(std::move(keyCode)), monitors_(monitors) {}

// The monitor's callback holds a pointer to this recorder, so it must not outlive it.
HotkeyRecorderView::~HotkeyRecorderView() {
    if (monitor_) {
        monitors_.removeMonitor(*monitor_);
    }
}

bool HotkeyRecorderView::hasHotkey() const {
    // Key code 0 is the A key, so a pair with code 0 never counts as a shortcut.
    return modifiers_.get() != 0 && keyCode_.get() != 0;
}

std::string HotkeyRecorderView::displayString() const {
    if (!hasHotkey()) {
        return "None";
    }
    return Platform::current().hotKeys().modifierNames(modifiers_.get()) + keyCodeLabel(keyCode_.get());
}

void HotkeyRecorderView::toggleRecording() {
    if (*isRecording) {
        stopRecording();
    } else {
        startRecording();
    }
}

void HotkeyRecorderView::clearHotkey() {
    modifiers_.set(0);
    keyCode_.set(0);
    stopRecording();
}

void HotkeyRecorderView::startRecording() {
    // Never two monitors from one recorder.
    stopRecording();
    isRecording = true;
    monitor_ = monitors_.addSwallowingMonitor([this](const LocalKeyEvent& event) { handle(event); });
}

void HotkeyRecorderView::stopRecording() {
    isRecording = false;
    if (monitor_) {
        monitors_.removeMonitor(*monitor_);
        monitor_.reset();
    }
}

void HotkeyRecorderView::handle(const LocalKeyEvent& event) {
    // Modifiers pressed or released alone record nothing; a key without one is swallowed too.
    if (event.type != LocalKeyEvent::Type::keyDown) {
        return;
    }
    const std::uint32_t mask = carbonModifiers(event.modifierFlags);
    // Returning here leaves the recording on, so the user can simply press another combination.
    if (mask == 0 || event.keyCode == 0) {
        return;
    }
    // The caller sees two separate writes: between them the new mask stands beside the old key
    // code.
    modifiers_.set(mask);
    keyCode_.set(event.keyCode);
    stopRecording();
}

// Flags other than these four are dropped: Command with Shift gives both bits, while a key held
// with none of the four gives 0, which the handler ignores.
std::uint32_t HotkeyRecorderView::carbonModifiers(std::uint32_t eventFlags) {
    std::uint32_t mask = 0;
    if (eventFlags & KeyEventFlags::command) {
        mask |= DockPreset::commandKey;
    }
    if (eventFlags & KeyEventFlags::option) {
        mask |= DockPreset::optionKey;
    }
    if (eventFlags & KeyEventFlags::control) {
        mask |= DockPreset::controlKey;
    }
    if (eventFlags & KeyEventFlags::shift) {
        mask |= DockPreset::shiftKey;
    }
    return mask;
}

std::string HotkeyRecorderView::keyCodeLabel(std::uint32_t keyCode) {
    if (const auto name = DockPreset::keyName(keyCode)) {
        return std::string(*name);
    }
    return "Key " + std::to_string(keyCode);
}

} // namespace korvane
