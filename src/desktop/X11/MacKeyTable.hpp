#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

// The one translation between the key codes and modifier masks the core stores (the platform's
// virtual key codes, Carbon modifier masks and event modifier flags) and X11's keysyms and
// modifier state. ⌘ is Super (Mod4), ⌥ Alt (Mod1), ⌃ Control, ⇧ Shift.
class MacKeyTable {
public:
    // X modifier bits (the core protocol's key-button mask).
    static constexpr std::uint16_t xShift = 1 << 0;
    static constexpr std::uint16_t xLock = 1 << 1;
    static constexpr std::uint16_t xControl = 1 << 2;
    static constexpr std::uint16_t xMod1 = 1 << 3; // Alt
    static constexpr std::uint16_t xMod2 = 1 << 4; // Num Lock
    static constexpr std::uint16_t xMod4 = 1 << 6; // Super
    // The modifiers a shortcut is told apart by; Caps Lock, Num Lock and the rest never matter.
    static constexpr std::uint16_t xShortcutModifiers = xShift | xControl | xMod1 | xMod4;

    // Carbon modifier masks, as hot keys are registered with.
    static constexpr std::uint32_t carbonCommand = 1 << 8;
    static constexpr std::uint32_t carbonShift = 1 << 9;
    static constexpr std::uint32_t carbonOption = 1 << 11;
    static constexpr std::uint32_t carbonControl = 1 << 12;

    // Event modifier flags, as key events report them.
    static constexpr std::uint64_t flagCapsLock = 1 << 16;
    static constexpr std::uint64_t flagShift = 1 << 17;
    static constexpr std::uint64_t flagControl = 1 << 18;
    static constexpr std::uint64_t flagOption = 1 << 19;
    static constexpr std::uint64_t flagCommand = 1 << 20;

    // The keysym of a virtual key code; nullopt for a code this desktop has no key for.
    static std::optional<std::uint32_t> keysym(std::uint32_t keyCode);
    // The virtual key code of a keysym (letters in either case); nullopt when none matches.
    static std::optional<std::uint32_t> keyCode(std::uint32_t keysym);

    // The X modifiers of a Carbon modifier mask; bits without an X counterpart are dropped.
    static std::uint16_t xModifiers(std::uint32_t carbonModifiers);
    // The event modifier flags of an X key or button state.
    static std::uint64_t eventFlags(std::uint16_t xState);
    // The X modifiers of event modifier flags (Caps Lock and other bits dropped).
    static std::uint16_t xModifiersOfFlags(std::uint64_t flags);

    // The modifiers of a Carbon mask as a PC keyboard labels them, in the order Command, Option,
    // Control, Shift, each followed by "+": "Super+Shift+".
    static std::string modifierNames(std::uint32_t carbonModifiers);
    // How a desktop user reads a key with event modifier flags: the modifiers as modifierNames()
    // names them, then the key's X name ("Alt+Ctrl+Tab", "Super+grave"); "key 52" for a code this
    // desktop has no key for.
    static std::string chordName(std::uint32_t keyCode, std::uint64_t flags);
};

} // namespace korvane
