#pragma once

#include "Platform/LoginItems.hpp"

#include <map>
#include <vector>

namespace korvane {

// Agent registrations in memory. An agent the test never registered reads as not registered;
// unregistering succeeds unless the test sets a failure, and then leaves the status as it was.
class SimLoginItems : public LoginItems {
public:
    ServiceStatus agentStatus(const std::string& plistName) const override;
    std::optional<std::string> unregisterAgent(const std::string& plistName) override;
    ServiceStatus mainAppStatus() const override { return mainApp; }
    // Enables the main application unless the test set a failure.
    std::optional<std::string> registerMainApp() override;

    std::map<std::string, ServiceStatus> agents;
    std::optional<std::string> unregisterFailure;
    ServiceStatus mainApp = ServiceStatus::notRegistered;
    std::optional<std::string> registerFailure;
    int registerRequests = 0;
    const std::vector<std::string>& unregisterRequests() const { return unregisterRequests_; }

private:
    std::vector<std::string> unregisterRequests_;
};

} // namespace korvane
