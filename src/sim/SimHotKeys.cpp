#include "SimHotKeys.hpp"

#include "Models/DockPreset.hpp"

namespace korvane {
namespace {

// The modifier keys a shortcut is held with: command, shift, option, control. A mask with none of
// them (Caps Lock alone, or bits of no key) would take the bare key from every application.
constexpr std::uint32_t shortcutModifierKeys = 0x100 | 0x200 | 0x800 | 0x1000;

} // namespace

std::int32_t SimHotKeys::registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyId id,
                                             HotKeyRef& ref) {
    if ((modifiers & shortcutModifierKeys) == 0) {
        return HotKeyStatus::paramErr;
    }
    if (registerStatus != HotKeyStatus::noErr) {
        return registerStatus;
    }
    ref = nextRef_++;
    registrations_[ref] = {keyCode, modifiers, id};
    return HotKeyStatus::noErr;
}

std::int32_t SimHotKeys::unregisterEventHotKey(HotKeyRef ref) {
    registrations_.erase(ref);
    return HotKeyStatus::noErr;
}

std::int32_t SimHotKeys::installEventHandler(std::function<std::int32_t(const HotKeyEvent*)> handler) {
    ++installCount_;
    if (installStatus != HotKeyStatus::noErr) {
        return installStatus;
    }
    handler_ = std::move(handler);
    return HotKeyStatus::noErr;
}

std::int32_t SimHotKeys::press(std::uint32_t keyCode, std::uint32_t modifiers) {
    for (const auto& [ref, registration] : registrations_) {
        if (registration.keyCode == keyCode && registration.modifiers == modifiers) {
            const HotKeyEvent event{registration.id};
            return deliver(&event);
        }
    }
    return HotKeyStatus::eventNotHandledErr;
}

std::int32_t SimHotKeys::deliver(const HotKeyEvent* event) {
    return handler_ ? handler_(event) : HotKeyStatus::eventNotHandledErr;
}

std::string SimHotKeys::modifierNames(std::uint32_t modifiers) const {
    // Command, option, control, shift: the order the user reads on the system's menus.
    std::string text;
    for (const auto& [mask, glyph] :
         {std::pair{DockPreset::commandKey, "⌘"}, std::pair{DockPreset::optionKey, "⌥"},
          std::pair{DockPreset::controlKey, "⌃"}, std::pair{DockPreset::shiftKey, "⇧"}}) {
        if ((modifiers & mask) != 0) {
            text += glyph;
        }
    }
    return text;
}

} // namespace korvane
