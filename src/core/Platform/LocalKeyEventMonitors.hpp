#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace korvane {

// The modifier keys held during a key event, in the platform's event-flag numbering. Only the
// four that shortcuts use are named; other flags (Caps Lock, Function, keypad) may be set too.
namespace KeyEventFlags {
inline constexpr std::uint32_t shift = 1u << 17;
inline constexpr std::uint32_t control = 1u << 18;
inline constexpr std::uint32_t option = 1u << 19;
inline constexpr std::uint32_t command = 1u << 20;
} // namespace KeyEventFlags

// One keyboard event addressed to this application.
struct LocalKeyEvent {
    enum class Type { keyDown, modifiersChanged };
    Type type = Type::keyDown;
    // The platform's virtual key code (the same numbering global hot keys use).
    std::uint16_t keyCode = 0;
    // KeyEventFlags bits.
    std::uint32_t modifierFlags = 0;
};

// Monitors of the key events sent to this application's own windows (not a system-wide
// monitor). An installed monitor receives every key-down and modifier change and swallows it, so
// no window, control or menu shortcut sees the key while the monitor is installed.
class LocalKeyEventMonitors {
public:
    using Token = std::uint64_t;

    virtual ~LocalKeyEventMonitors() = default;
    // nullopt when the platform could not install the monitor.
    virtual std::optional<Token> addSwallowingMonitor(std::function<void(const LocalKeyEvent&)> handler) = 0;
    // Removing a token that is not installed does nothing.
    virtual void removeMonitor(Token token) = 0;
};

} // namespace korvane
