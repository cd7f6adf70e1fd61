/*
 * Keeps handlers under increasing tokens and passes each typed event to all of them, in the order
 * they were installed. The handlers return nothing, so having one installed is enough to swallow
 * the event.
 */
#include "SimLocalKeyEventMonitors.hpp"

#include <vector>

namespace korvane {

std::optional<LocalKeyEventMonitors::Token>
SimLocalKeyEventMonitors::addSwallowingMonitor(std::function<void(const LocalKeyEvent&)> handler) {
    if (refuseInstall) {
        return std::nullopt;
    }
    const Token token = nextToken_++;
    monitors_[token] = std::move(handler);
    return token;
}

void SimLocalKeyEventMonitors::removeMonitor(Token token) {
    monitors_.erase(token);
}

bool SimLocalKeyEventMonitors::send(const LocalKeyEvent& event) {
    if (monitors_.empty()) {
        return false;
    }
    // A handler may remove its own monitor (a recorded shortcut ends recording).
    std::vector<std::function<void(const LocalKeyEvent&)>> handlers;
    // Copying the handlers also keeps a function alive while it runs, even if it removes itself.
    // One removed by an earlier handler still gets this event.
    for (const auto& [token, handler] : monitors_) {
        handlers.push_back(handler);
    }
    for (const auto& handler : handlers) {
        handler(event);
    }
    return true;
}

bool SimLocalKeyEventMonitors::keyDown(std::uint16_t keyCode, std::uint32_t modifierFlags) {
    return send({LocalKeyEvent::Type::keyDown, keyCode, modifierFlags});
}

bool SimLocalKeyEventMonitors::modifiersChanged(std::uint32_t modifierFlags) {
    // No single key belongs to this event, so the key code is 0.
    return send({LocalKeyEvent::Type::modifiersChanged, 0, modifierFlags});
}

} // namespace korvane
