#pragma once

#include "Foundation/Geometry.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace korvane {

// Kinds of input events, in the platform's numbering.
enum class EventType : std::uint32_t {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    leftMouseDragged = 6,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
};

// A set of event kinds: the bit 1 << type for each.
using EventTypeMask = std::uint64_t;
constexpr EventTypeMask eventMask(EventType type) {
    return EventTypeMask{1} << static_cast<std::uint32_t>(type);
}

// Modifier flags of an event, in the platform's bits.
namespace EventModifierFlag {
inline constexpr std::uint64_t capsLock = 1 << 16;
inline constexpr std::uint64_t shift = 1 << 17;
inline constexpr std::uint64_t control = 1 << 18;
inline constexpr std::uint64_t option = 1 << 19;
inline constexpr std::uint64_t command = 1 << 20;
} // namespace EventModifierFlag

// One input event as a monitor sees it.
struct MonitoredEvent {
    EventType type = EventType::keyDown;
    // The virtual key code of key events; 0 for others.
    std::uint16_t keyCode = 0;
    std::uint64_t modifierFlags = 0;
    // The pointer in the global space with a bottom-left origin.
    Point locationInScreen;
    // The number of this application's window the event is addressed to; 0 for none.
    std::uint64_t windowNumber = 0;
    bool operator==(const MonitoredEvent&) const = default;
};

// The virtual key code of Escape.
inline constexpr std::uint16_t escapeKeyCode = 53;

// A key with the modifiers (Shift, Control, Option, Command flags) that must be held for it.
struct MonitoredKey {
    std::uint16_t keyCode = 0;
    std::uint64_t modifierFlags = 0;
    bool operator==(const MonitoredKey&) const = default;
};

// An opaque token of one installed monitor; 0 is none.
using EventMonitorToken = std::uint64_t;

// Watching input events: this application's own before they are dispatched (local monitors),
// key presses meant for other applications (global key monitors), mouse buttons pressed and
// released anywhere on the desktop (global mouse monitors), and another application's window
// becoming the active one (activation-loss monitors).
class EventMonitors {
public:
    // Returns the event to let it through, nullopt to consume it.
    using LocalHandler = std::function<std::optional<MonitoredEvent>(const MonitoredEvent&)>;
    using GlobalHandler = std::function<void(const MonitoredEvent&)>;
    // `byPress`: a press made the window active: a mouse button was down when it became active
    // (the press may go on to drag something from it), or it is the window the last press went
    // to, made active only once that press was over.
    using ActivationLossHandler = std::function<void(bool byPress)>;

    virtual ~EventMonitors() = default;
    // Sees this application's events of the kinds in `mask`; never nullopt.
    virtual EventMonitorToken addLocalMonitor(EventTypeMask mask, LocalHandler handler) = 0;
    // Sees key-down events of `keys` while other applications are in front; they still reach the
    // application in front. A platform that grants each key on its own (another program may
    // hold some) watches those it was granted; nullopt when it refuses the monitor or grants no
    // key. Only the keys named are watched: a global monitor never reads all typing.
    virtual std::optional<EventMonitorToken> addGlobalMonitor(const std::vector<MonitoredKey>& keys,
                                                              GlobalHandler handler) = 0;
    // Sees presses and releases of the mouse buttons whose kinds `mask` names (left and right
    // mouse down and up) wherever they happen, in other applications' windows, on the desktop and
    // in this application's own windows, also while another client holds the pointer (a drag);
    // they still reach their window. Each carries the pointer's location; a press in one of this
    // application's windows carries that window's number too, the others none. The local monitors
    // usually see a press in this application's windows first, but not always: a window manager
    // may hold the press while it makes the window active and hand it on only after the global
    // monitors have seen it, and its release too.
    // nullopt when the platform cannot watch them.
    virtual std::optional<EventMonitorToken> addGlobalMouseMonitor(EventTypeMask mask,
                                                                   GlobalHandler handler) = 0;
    // Sees each time the window system makes another application's window the active one, from
    // the keyboard (the window manager's switching, another program activating its window) or by
    // a click, once it has made one of this application's windows active since the monitor was
    // added: a change reported earlier, or one left over from before (a window of this
    // application hidden a moment ago handing the focus back), is not seen. nullopt when the
    // platform cannot watch them.
    virtual std::optional<EventMonitorToken> addActivationLossMonitor(ActivationLossHandler handler) = 0;
    virtual void removeMonitor(EventMonitorToken token) = 0;
};

} // namespace korvane
