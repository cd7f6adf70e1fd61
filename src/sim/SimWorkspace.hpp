#pragma once

#include "Foundation/Scheduler.hpp"
#include "Platform/Workspace.hpp"

#include <vector>

namespace korvane {

// Records what was opened; an open succeeds unless a test sets an error for it.
class SimWorkspace : public Workspace {
public:
    explicit SimWorkspace(Scheduler& scheduler) : scheduler_(scheduler) {}

    void openApplication(const Url& url, const OpenConfiguration& configuration,
                         std::function<void(std::optional<std::string>)> completion) override;

    struct OpenedApplication {
        Url url;
        OpenConfiguration configuration;
    };
    const std::vector<OpenedApplication>& openedApplications() const { return opened_; }
    std::optional<std::string> openApplicationError;

private:
    Scheduler& scheduler_;
    std::vector<OpenedApplication> opened_;
};

} // namespace korvane
