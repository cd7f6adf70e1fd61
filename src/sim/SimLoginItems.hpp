#pragma once

#include "Platform/LoginItems.hpp"

#include <map>
#include <vector>

namespace korvane {

// The login item and agent registrations in memory. An agent the test never registered reads as
// not registered; a change succeeds unless the test sets a failure, and then leaves the status as
// it was.
class SimLoginItems : public LoginItems {
public:
    ServiceStatus mainAppStatus() const override { return mainApp; }
    std::optional<std::string> registerMainApp() override;
    std::optional<std::string> unregisterMainApp() override;
    ServiceStatus agentStatus(const std::string& plistName) const override;
    std::optional<std::string> unregisterAgent(const std::string& plistName) override;

    ServiceStatus mainApp = ServiceStatus::notRegistered;
    std::optional<std::string> mainAppFailure;
    std::map<std::string, ServiceStatus> agents;
    std::optional<std::string> unregisterFailure;
    const std::vector<std::string>& unregisterRequests() const { return unregisterRequests_; }

private:
    std::vector<std::string> unregisterRequests_;
};

} // namespace korvane
