#pragma once

#include "Platform/CrashReportClient.hpp"

#include <optional>
#include <string>
#include <vector>

namespace korvane {

// Records what the application asks of its crash-report client. Captured errors are run through
// the started options' before-send hook, as the service would receive them.
class SimCrashReportClient : public CrashReportClient {
public:
    struct Breadcrumb {
        BreadcrumbLevel level;
        std::string category;
        std::string message;
    };

    bool start(const CrashReportOptions& options) override;
    // Makes the next starts fail, as a client does that rejects its DSN.
    void rejectStarts() { rejectsStarts_ = true; }
    void setUser(const std::string& userId) override { user_ = userId; }
    void captureError(const std::string& description, const std::string& errorType,
                      const std::function<void(CrashScope&)>& configureScope) override;
    void addBreadcrumb(BreadcrumbLevel level, const std::string& category,
                       const std::string& message) override {
        breadcrumbs_.push_back({level, category, message});
    }
    void close() override { ++closeCount_; }

    int startCount() const { return startCount_; }
    int closeCount() const { return closeCount_; }
    const std::optional<CrashReportOptions>& options() const { return options_; }
    const std::optional<std::string>& user() const { return user_; }
    // The events as they leave the hook.
    const std::vector<CrashEvent>& sentEvents() const { return sentEvents_; }
    const std::vector<Breadcrumb>& breadcrumbs() const { return breadcrumbs_; }

private:
    int startCount_ = 0;
    bool rejectsStarts_ = false;
    int closeCount_ = 0;
    std::optional<CrashReportOptions> options_;
    std::optional<std::string> user_;
    std::vector<CrashEvent> sentEvents_;
    std::vector<Breadcrumb> breadcrumbs_;
};

} // namespace korvane
