/*
 * Keeps four kinds of monitor in ordered maps and plays events to them. One counter gives out the
 * tokens for all four, so a token names at most one monitor and map order is the order of adding.
 * Sending works on a copy of the map, so a handler may add or remove monitors meanwhile: one
 * removed midway can still get the current event, one added cannot.
 */
#include "SimEventMonitors.hpp"

#include <algorithm>

namespace korvane {
namespace {

// Other flag bits of an event are dropped before matching, so a shortcut still matches with such a
// bit set.
constexpr std::uint64_t shortcutFlags = EventModifierFlag::shift | EventModifierFlag::control |
                                        EventModifierFlag::option | EventModifierFlag::command;

} // namespace

EventMonitorToken SimEventMonitors::addLocalMonitor(EventTypeMask mask, LocalHandler handler) {
    const EventMonitorToken token = next_++;
    local_.emplace(token, Local{mask, std::move(handler)});
    return token;
}

std::optional<EventMonitorToken> SimEventMonitors::addGlobalMonitor(const std::vector<MonitoredKey>& keys,
                                                                    GlobalHandler handler) {
    // A refusal uses up no token and leaves monitors added earlier in place.
    if (refusesGlobalMonitors) {
        return std::nullopt;
    }
    const EventMonitorToken token = next_++;
    global_.emplace(token, Global{keys, std::move(handler)});
    return token;
}

std::optional<EventMonitorToken> SimEventMonitors::addGlobalMouseMonitor(EventTypeMask mask,
                                                                         GlobalHandler handler) {
    if (refusesGlobalMonitors) {
        return std::nullopt;
    }
    const EventMonitorToken token = next_++;
    globalMouse_.emplace(token, GlobalMouse{mask, std::move(handler)});
    return token;
}

std::optional<EventMonitorToken> SimEventMonitors::addActivationLossMonitor(ActivationLossHandler handler) {
    if (refusesGlobalMonitors) {
        return std::nullopt;
    }
    const EventMonitorToken token = next_++;
    activationLoss_.emplace(token, std::move(handler));
    return token;
}

// Tokens are unique across the maps, so at most one erase finds something; an unknown token
// changes nothing.
void SimEventMonitors::removeMonitor(EventMonitorToken token) {
    local_.erase(token);
    global_.erase(token);
    globalMouse_.erase(token);
    activationLoss_.erase(token);
}

std::optional<MonitoredEvent> SimEventMonitors::sendLocal(const MonitoredEvent& event) {
    std::optional<MonitoredEvent> current = event;
    const auto monitors = local_; // a handler may add or remove monitors
    for (const auto& [token, monitor] : monitors) {
        if (!current) {
            break;
        }
        // The mask is tested against the event as earlier monitors left it, so a handler that
        // changes the type also changes which later monitors see it.
        if ((monitor.mask & eventMask(current->type)) != 0) {
            current = monitor.handler(*current);
        }
    }
    return current;
}

int SimEventMonitors::pressGlobally(const MonitoredEvent& event) {
    int seen = 0;
    const auto monitors = global_;
    for (const auto& [token, monitor] : monitors) {
        const MonitoredKey pressed{event.keyCode, event.modifierFlags & shortcutFlags};
        if (event.type == EventType::keyDown &&
            std::find(monitor.keys.begin(), monitor.keys.end(), pressed) != monitor.keys.end()) {
            // The handler gets the event with all its flags; only the comparison uses the reduced
            // set.
            monitor.handler(event);
            ++seen;
        }
    }
    return seen;
}

int SimEventMonitors::sendGlobalMouse(const MonitoredEvent& event) {
    int seen = 0;
    const auto monitors = globalMouse_;
    for (const auto& [token, monitor] : monitors) {
        if ((monitor.mask & eventMask(event.type)) != 0) {
            monitor.handler(event);
            ++seen;
        }
    }
    return seen;
}

int SimEventMonitors::activateOtherWindow(bool byPress) {
    const auto monitors = activationLoss_;
    for (const auto& [token, handler] : monitors) {
        handler(byPress);
    }
    // These monitors have no mask, so every one in the copy was called.
    return static_cast<int>(monitors.size());
}

} // namespace korvane
