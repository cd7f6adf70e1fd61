#pragma once

#include "Platform/LocalKeyEventMonitors.hpp"

#include <map>

namespace korvane {

// Key events typed into the application's windows, handed to the installed monitors.
class SimLocalKeyEventMonitors : public LocalKeyEventMonitors {
public:
    std::optional<Token> addSwallowingMonitor(std::function<void(const LocalKeyEvent&)> handler) override;
    void removeMonitor(Token token) override;

    // Types the event; true when a monitor swallowed it, false when it reached the window.
    bool send(const LocalKeyEvent& event);
    bool keyDown(std::uint16_t keyCode, std::uint32_t modifierFlags = 0);
    bool modifiersChanged(std::uint32_t modifierFlags);

    std::size_t installedCount() const { return monitors_.size(); }
    // While set, installing fails as a platform without the facility would.
    bool refuseInstall = false;

private:
    std::map<Token, std::function<void(const LocalKeyEvent&)>> monitors_;
    Token nextToken_ = 1;
};

} // namespace korvane
