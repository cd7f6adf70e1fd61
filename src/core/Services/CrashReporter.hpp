#pragma once

#include "Foundation/Json.hpp"
#include "Foundation/Uuid.hpp"
#include "Platform/BundleInfo.hpp"
#include "Platform/CrashReportClient.hpp"
#include "Platform/UserDefaults.hpp"

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

// The one door to the crash-report client. Reporting starts only when the user default
// "crashReportingEnabled" is true at start-up and a DSN is configured; the installation is known
// to the service by a random anonymous id, never by anything personal.
class CrashReporter {
public:
    static constexpr const char* enabledKey = "crashReportingEnabled";
    static constexpr const char* anonymousIdKey = "crashReportingAnonymousID";
    static constexpr const char* environment = "production";
    // How often the client records the session.
    static constexpr double sessionTrackingIntervalMillis = 30000;

    static CrashReporter& shared();
    static std::unique_ptr<CrashReporter> makeShared();

    // The DSN comes from the application information key "KorvaneCrashReportingDSN"; none means
    // reporting never starts.
    CrashReporter(CrashReportClient& client, UserDefaults& defaults, const BundleInfo& bundle);
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    void startIfAuthorised();
    void captureError(const std::exception& error,
                      const std::optional<std::map<std::string, Json>>& context = std::nullopt);
    void stop();
    void addBreadcrumb(const std::string& category, const std::string& message,
                       BreadcrumbLevel level = BreadcrumbLevel::info);

    bool isStarted() const { return isStarted_; }
    // "Korvane@<version>+<build>".
    std::string releaseName() const;
    // The stored anonymous id, made and stored on first use.
    std::string anonymousUserId();
    // Clears what could identify the user or the request; never drops an event.
    static CrashEvent beforeSend(CrashEvent event);

private:
    CrashReportClient& client_;
    UserDefaults& defaults_;
    const BundleInfo& bundle_;
    std::optional<std::string> dsn_;
    bool isStarted_ = false;
};

} // namespace korvane
