#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace korvane {

// Status codes of the global hot-key service, in the platform's numbering.
namespace HotKeyStatus {
inline constexpr std::int32_t noErr = 0;
inline constexpr std::int32_t eventNotHandledErr = -9874;
// Another registration, of this or another application, already holds the shortcut.
inline constexpr std::int32_t eventHotKeyExistsErr = -9878;
// A key code with no key here, a mask of no shortcut modifier (⌘⇧⌥⌃), or an unknown registration.
inline constexpr std::int32_t paramErr = -50;
// The host has no global hot-key service (no such facility on this desktop).
inline constexpr std::int32_t unimpErr = -4;
} // namespace HotKeyStatus

// The identifier a hot key is registered under: a four-character signature and a number.
struct EventHotKeyId {
    std::uint32_t signature = 0;
    std::uint32_t id = 0;
    bool operator==(const EventHotKeyId&) const = default;
};

// One press as the event manager hands it over; the hot-key identifier may be missing.
struct HotKeyEvent {
    std::optional<EventHotKeyId> hotKeyId;
};

// An opaque reference to one registered shortcut; 0 is no shortcut.
using HotKeyRef = std::uint64_t;

// System-wide keyboard shortcuts that fire while any application is in front.
class HotKeys {
public:
    virtual ~HotKeys() = default;
    // Registers key code + modifier mask under `id`. Returns the status; on success `ref` is set.
    virtual std::int32_t registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyId id,
                                             HotKeyRef& ref) = 0;
    virtual std::int32_t unregisterEventHotKey(HotKeyRef ref) = 0;
    // Installs the one handler of presses; it answers noErr or eventNotHandledErr. A missing
    // event is passed as nullptr.
    virtual std::int32_t installEventHandler(std::function<std::int32_t(const HotKeyEvent*)> handler) = 0;
    // The set modifiers of a shortcut's mask as this desktop's keyboards name them, in the order
    // Command, Option, Control, Shift, written to stand before the key's name.
    virtual std::string modifierNames(std::uint32_t modifiers) const = 0;
};

} // namespace korvane
