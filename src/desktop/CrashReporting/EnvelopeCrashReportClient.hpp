#pragma once

#include "CrashReporting/CrashDsn.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/Json.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Scheduler.hpp"
#include "Platform/CrashReportClient.hpp"
#include "Platform/HttpClient.hpp"

#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace korvane {

struct CrashFile;

// Our own small client of the error-tracking service's envelope protocol. A crash leaves a file
// in the reports folder (see CrashSignalHandler); captured errors are written there as events.
// Every report stays in the folder until the service accepts it (2xx), so a report that could
// not be sent goes out on a later start; a Retry-After answer holds all sending until it passes,
// across restarts. Sessions are sent at start and then every session interval. Nothing is sent
// before start().
class EnvelopeCrashReportClient : public CrashReportClient {
public:
    static constexpr const char* clientName = "korvane.crash/1.0";
    // The wait when the service says "too many requests" without saying how long.
    static constexpr double defaultRetryAfter = 60;

    EnvelopeCrashReportClient(Scheduler& loop, HttpClient& http, std::filesystem::path reportsFolder);
    EnvelopeCrashReportClient(const EnvelopeCrashReportClient&) = delete;
    EnvelopeCrashReportClient& operator=(const EnvelopeCrashReportClient&) = delete;
    ~EnvelopeCrashReportClient() override;

    // "$XDG_STATE_HOME/Korvane/crash-reports" (~/.local/state when the variable is unset).
    static std::filesystem::path defaultReportsFolder();

    bool start(const CrashReportOptions& options) override;
    void setUser(const std::string& userId) override { userId_ = userId; }
    void captureError(const std::string& description, const std::string& errorType,
                      const std::function<void(CrashScope&)>& configureScope) override;
    void addBreadcrumb(BreadcrumbLevel level, const std::string& category,
                       const std::string& message) override;
    void close() override;

    bool isStarted() const { return started_; }
    // Sends every report in the folder that is not already on its way.
    void sendPendingReports();

private:
    void sendReport(const std::filesystem::path& file);
    std::optional<std::string> envelopeForReport(const std::filesystem::path& file);
    Json crashEvent(const CrashFile& crash) const;
    Json crashedSession(const CrashFile& crash) const;
    Json passThroughHook(Json event, const std::string& message) const;
    Json sessionUpdate(const std::string& status, bool init) const;
    void sendSession(const std::string& status, bool init);
    std::string envelope(const std::string& eventId,
                         const std::vector<std::pair<std::string, Json>>& items) const;
    void post(const std::string& body, std::function<void(bool accepted)> done);
    void holdSendingFor(double seconds);
    bool isHoldingSending() const;

    Scheduler& loop_;
    HttpClient& http_;
    std::filesystem::path folder_;
    std::filesystem::path retryAfterFile_;
    CrashReportOptions options_;
    std::optional<CrashDsn> dsn_;
    bool started_ = false;
    std::optional<std::string> userId_;
    std::string sessionId_;
    Date sessionStarted_;
    int sessionErrors_ = 0;
    Cancellable sessionTimer_;
    std::deque<Json> breadcrumbs_;
    std::set<std::filesystem::path> inFlight_;
    Date holdUntil_ = Date::distantPast();
    LifetimeToken<EnvelopeCrashReportClient> lifetime_{this};
};

} // namespace korvane
