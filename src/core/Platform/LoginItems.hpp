#pragma once

#include <optional>
#include <string>

namespace korvane {

// A service's registration with the system's service management, in the platform's numbering.
enum class ServiceStatus { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

// Service management: the application's login item and the launch agents it installs beside
// itself.
class LoginItems {
public:
    virtual ~LoginItems() = default;
    // The registration of the launch agent whose property list has this name.
    virtual ServiceStatus agentStatus(const std::string& plistName) const = 0;
    // Unregisters that agent and waits for the answer: nullopt on success, else the failure's
    // description.
    virtual std::optional<std::string> unregisterAgent(const std::string& plistName) = 0;
    // The application's own login item.
    virtual ServiceStatus mainAppStatus() const = 0;
    // Registers the application to open at login: nullopt on success, else the failure's
    // description.
    virtual std::optional<std::string> registerMainApp() = 0;
};

} // namespace korvane
