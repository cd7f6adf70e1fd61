/*
 * Turns key codes and modifier masks into X key grabs through MacKeyTable, and keeps each grab
 * under a reference of its own, by which the caller gives it up again. A press of a grabbed key
 * comes back through pressed, which hands the hot key's id to the one installed handler. The
 * handler is looked up at each press, so it may be installed before or after the keys are
 * registered.
 */
#include "Platform/DesktopHotKeys.hpp"

#include "X11/MacKeyTable.hpp"

namespace korvane {

// The grabs' callbacks hold this object's address, so none may outlive it. Without an X server
// nothing was registered, and the loop never touches the null grabs_.
DesktopHotKeys::~DesktopHotKeys() {
    for (const auto& [ref, grab] : registrations_) {
        grabs_->release(grab);
    }
}

std::int32_t DesktopHotKeys::registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                 EventHotKeyId id, HotKeyRef& ref) {
    if (grabs_ == nullptr) {
        return HotKeyStatus::unimpErr;
    }
    const auto keysym = MacKeyTable::keysym(keyCode);
    // Without a modifier the grab would be of the bare key, taken from every application.
    const std::uint16_t xModifiers = MacKeyTable::xModifiers(modifiers);
    if (!keysym || xModifiers == 0) {
        return HotKeyStatus::paramErr;
    }
    const auto result =
        grabs_->grab(*keysym, xModifiers, true, [this, id](const xcb_key_press_event_t&) { pressed(id); });
    switch (result.outcome) {
    case X11KeyGrabs::Outcome::grabbed:
        // The caller's ref is written on success alone. A reference given up is not handed out
        // again by the next registration, so a stale one finds nothing.
        ref = nextRef_++;
        registrations_.emplace(ref, result.id);
        return HotKeyStatus::noErr;
    case X11KeyGrabs::Outcome::heldByAnotherClient:
    case X11KeyGrabs::Outcome::alreadyGrabbed:
        return HotKeyStatus::eventHotKeyExistsErr;
    case X11KeyGrabs::Outcome::noSuchKey:
        return HotKeyStatus::paramErr;
    }
    return HotKeyStatus::paramErr;
}

std::int32_t DesktopHotKeys::unregisterEventHotKey(HotKeyRef ref) {
    if (grabs_ == nullptr) {
        return HotKeyStatus::unimpErr;
    }
    const auto found = registrations_.find(ref);
    if (found == registrations_.end()) {
        return HotKeyStatus::paramErr;
    }
    grabs_->release(found->second);
    registrations_.erase(found);
    return HotKeyStatus::noErr;
}

std::int32_t DesktopHotKeys::installEventHandler(std::function<std::int32_t(const HotKeyEvent*)> handler) {
    if (grabs_ == nullptr) {
        return HotKeyStatus::unimpErr;
    }
    handler_ = std::move(handler);
    return HotKeyStatus::noErr;
}

void DesktopHotKeys::pressed(EventHotKeyId id) {
    if (handler_) {
        const HotKeyEvent event{id};
        handler_(&event);
    }
}

std::string DesktopHotKeys::modifierNames(std::uint32_t modifiers) const {
    return MacKeyTable::modifierNames(modifiers);
}

} // namespace korvane
