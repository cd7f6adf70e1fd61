/*
 * Plays login-item registration from public fields a test sets, noting each request before
 * deciding its outcome so that refused ones are seen too.
 */
#include "SimLoginItems.hpp"

namespace korvane {

ServiceStatus SimLoginItems::agentStatus(const std::string& plistName) const {
    const auto it = agents.find(plistName);
    return it != agents.end() ? it->second : ServiceStatus::notRegistered;
}

std::optional<std::string> SimLoginItems::unregisterAgent(const std::string& plistName) {
    unregisterRequests_.push_back(plistName);
    if (unregisterFailure) {
        return unregisterFailure;
    }
    // Adds an entry for an unknown name as well, so unregistering it also succeeds.
    agents[plistName] = ServiceStatus::notRegistered;
    return std::nullopt;
}

std::optional<std::string> SimLoginItems::registerMainApp() {
    ++registerRequests;
    if (registerFailure) {
        return registerFailure;
    }
    mainApp = ServiceStatus::enabled;
    return std::nullopt;
}

} // namespace korvane
