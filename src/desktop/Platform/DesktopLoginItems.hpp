#pragma once

#include "Platform/LoginItems.hpp"

namespace korvane {

// Linux has no launch-agent service to register with: no agent is ever registered, and asking to
// unregister one fails with that reason rather than pretending to succeed. The application's own
// login item (an autostart entry) is not written by this host yet: it reads as not registered and
// registering says so.
class DesktopLoginItems : public LoginItems {
public:
    ServiceStatus agentStatus(const std::string&) const override { return ServiceStatus::notRegistered; }
    std::optional<std::string> unregisterAgent(const std::string&) override {
        return "This system has no launch-agent service.";
    }
    ServiceStatus mainAppStatus() const override { return ServiceStatus::notRegistered; }
    std::optional<std::string> registerMainApp() override {
        return "Opening Korvane at login is not available on this desktop yet.";
    }
};

} // namespace korvane
