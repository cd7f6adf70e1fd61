#include "SimLoginItems.hpp"

namespace korvane {

std::optional<std::string> SimLoginItems::registerMainApp() {
    if (mainAppFailure) {
        return mainAppFailure;
    }
    mainApp = ServiceStatus::enabled;
    return std::nullopt;
}

std::optional<std::string> SimLoginItems::unregisterMainApp() {
    if (mainAppFailure) {
        return mainAppFailure;
    }
    mainApp = ServiceStatus::notRegistered;
    return std::nullopt;
}

ServiceStatus SimLoginItems::agentStatus(const std::string& plistName) const {
    const auto it = agents.find(plistName);
    return it != agents.end() ? it->second : ServiceStatus::notRegistered;
}

std::optional<std::string> SimLoginItems::unregisterAgent(const std::string& plistName) {
    unregisterRequests_.push_back(plistName);
    if (unregisterFailure) {
        return unregisterFailure;
    }
    agents[plistName] = ServiceStatus::notRegistered;
    return std::nullopt;
}

} // namespace korvane
