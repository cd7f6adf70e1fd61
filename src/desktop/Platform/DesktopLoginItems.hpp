#pragma once

#include "Platform/LoginItems.hpp"

namespace korvane {

// Linux has no launch-agent service to register with: no agent is ever registered, and asking to
// unregister one fails with that reason rather than pretending to succeed. The login item (an XDG
// autostart entry) is not written by this host yet: it reads as not registered and a change fails
// with that reason.
class DesktopLoginItems : public LoginItems {
public:
    ServiceStatus mainAppStatus() const override { return ServiceStatus::notRegistered; }
    std::optional<std::string> registerMainApp() override { return noLoginItems; }
    std::optional<std::string> unregisterMainApp() override { return noLoginItems; }
    ServiceStatus agentStatus(const std::string&) const override { return ServiceStatus::notRegistered; }
    std::optional<std::string> unregisterAgent(const std::string&) override {
        return "This system has no launch-agent service.";
    }

private:
    static constexpr const char* noLoginItems = "This host does not manage login items yet.";
};

} // namespace korvane
