#pragma once

#include "Foundation/Json.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace korvane {

// One error event on its way to the error-tracking service, as far as the application looks at
// it: who it is about, the request it came with, and the extra values its scope set. The client
// keeps the rest (stack, modules, timestamps) to itself.
struct CrashEvent {
    std::string level = "error";
    // The error's description.
    std::string message;
    std::optional<std::string> userId;
    std::optional<Json> request;
    std::map<std::string, Json> extra;
};

// What a captured error's scope lets the caller add to the event.
class CrashScope {
public:
    void setExtra(const std::string& key, Json value) { extra_[key] = std::move(value); }
    const std::map<std::string, Json>& extra() const { return extra_; }

private:
    std::map<std::string, Json> extra_;
};

enum class BreadcrumbLevel { debug, info, warning, error, fatal };

struct CrashReportOptions {
    std::string dsn;
    std::string environment;
    std::string releaseName;
    bool enableCrashHandler = true;
    bool enableAutoSessionTracking = true;
    double sessionTrackingIntervalMillis = 30000;
    bool sendDefaultPii = false;
    // Applied to every error event before it leaves; returns the event to send.
    std::function<CrashEvent(CrashEvent)> beforeSend;
};

// A client of an error-tracking service: collects crashes, sessions and captured errors and sends
// them in the background. Nothing it does reports back to the caller.
class CrashReportClient {
public:
    virtual ~CrashReportClient() = default;

    // False when the client cannot start (an unusable DSN, no place for its reports): it then
    // collects and sends nothing.
    virtual bool start(const CrashReportOptions& options) = 0;
    virtual void setUser(const std::string& userId) = 0;
    // `errorType` names the error's kind; `configureScope` adds the event's extra values.
    virtual void captureError(const std::string& description, const std::string& errorType,
                              const std::function<void(CrashScope&)>& configureScope) = 0;
    virtual void addBreadcrumb(BreadcrumbLevel level, const std::string& category,
                               const std::string& message) = 0;
    virtual void close() = 0;
};

} // namespace korvane
