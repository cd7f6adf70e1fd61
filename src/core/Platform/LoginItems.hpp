#pragma once

#include <optional>
#include <string>

namespace korvane {

// A service's registration with the system's service management, in the platform's numbering.
enum class ServiceStatus { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

// Service management: the application's own login item and the launch agents it installs beside
// itself. Every change waits for the answer: nullopt on success, else the failure's description.
class LoginItems {
public:
    virtual ~LoginItems() = default;
    // Whether the application opens at login.
    virtual ServiceStatus mainAppStatus() const = 0;
    virtual std::optional<std::string> registerMainApp() = 0;
    virtual std::optional<std::string> unregisterMainApp() = 0;
    // The registration of the launch agent whose property list has this name.
    virtual ServiceStatus agentStatus(const std::string& plistName) const = 0;
    virtual std::optional<std::string> unregisterAgent(const std::string& plistName) = 0;
};

} // namespace korvane
