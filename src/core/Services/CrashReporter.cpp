/*
 * Switches a crash-report client on and off and passes errors and breadcrumbs to it only in
 * between. The constructor takes the DSN, startIfAuthorised() checks the user's setting and that
 * DSN before it starts the client, and isStarted_ then gates captureError(), addBreadcrumb() and
 * stop(). What arrives before a successful start is dropped, not queued. The client, defaults and
 * bundle are held by reference, so they must outlive the reporter.
 */
#include "Services/CrashReporter.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/SharedInstance.hpp"
#include "Platform/Platform.hpp"

#include <cxxabi.h>
#include <typeinfo>

namespace korvane {
namespace {

// The error's C++ type in readable form, which the service groups errors by.
std::string typeName(const std::exception& error) {
    // Through a reference to a polymorphic class, typeid gives the type that was thrown: a
    // std::runtime_error passed as std::exception is still reported as std::runtime_error.
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it has to be released with std::free,
    // not delete.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

} // namespace

CrashReporter& CrashReporter::shared() {
    return SharedInstance<CrashReporter>::get();
}

std::unique_ptr<CrashReporter> CrashReporter::makeShared() {
    Platform& platform = Platform::current();
    return std::make_unique<CrashReporter>(platform.crashReportClient(), platform.userDefaults().standard(),
                                           platform.bundle());
}

CrashReporter::CrashReporter(CrashReportClient& client, UserDefaults& defaults, const BundleInfo& bundle)
    : client_(client), defaults_(defaults), bundle_(bundle) {
    // An empty DSN counts as none, so startIfAuthorised() need only test whether dsn_ holds a
    // value.
    if (auto dsn = bundle.infoString(InfoKey::crashReportingDsn); dsn && !dsn->empty()) {
        dsn_ = std::move(dsn);
    }
}

std::string CrashReporter::releaseName() const {
    const auto version = bundle_.infoString(InfoKey::shortVersion).value_or("0.0.0");
    const auto build = bundle_.infoString(InfoKey::bundleVersion).value_or("0");
    return "Korvane@" + version + "+" + build;
}

std::string CrashReporter::anonymousUserId() {
    const auto stored = defaults_.object(anonymousIdKey);
    // A stored value that is not a string counts as missing and is overwritten below.
    if (const std::string* text = stored ? stored->get<std::string>() : nullptr) {
        return *text;
    }
    const std::string id = Uuid::random().uuidString();
    defaults_.set(anonymousIdKey, PropertyValue(id));
    return id;
}

CrashEvent CrashReporter::beforeSend(CrashEvent event) {
    event.userId.reset();
    event.request.reset();
    return event;
}

void CrashReporter::startIfAuthorised() {
    // The setting is read only here, so switching it off later ends nothing until stop() is
    // called.
    if (!defaults_.boolForKey(enabledKey) || isStarted_) {
        return;
    }
    if (!dsn_) {
        Logger::crash().notice("Crash reporting is enabled but no DSN is configured; reports stay off.");
        return;
    }
    CrashReportOptions options;
    options.dsn = *dsn_;
    options.environment = environment;
    options.releaseName = releaseName();
    options.enableCrashHandler = true;
    options.enableAutoSessionTracking = true;
    options.sessionTrackingIntervalMillis = sessionTrackingIntervalMillis;
    options.sendDefaultPii = false;
    options.beforeSend = &CrashReporter::beforeSend;
    // After a failed start isStarted_ stays false and this call has stored no id; a later call
    // tries again.
    if (!client_.start(options)) {
        return;
    }
    const std::string userId = anonymousUserId();
    client_.setUser(userId);
    isStarted_ = true;
    Logger::crash().info("Crash reporting started for %{private}s.", userId);
}

void CrashReporter::captureError(const std::exception& error,
                                 const std::optional<std::map<std::string, Json>>& context) {
    if (!isStarted_) {
        return;
    }
    // The callback holds the context by reference, so it is valid only while this call lasts.
    client_.captureError(error.what(), typeName(error), [&context](CrashScope& scope) {
        if (!context) {
            return;
        }
        for (const auto& [key, value] : *context) {
            scope.setExtra(key, value);
        }
    });
    Logger::crash().error("Captured error: %s", error.what());
}

void CrashReporter::stop() {
    if (!isStarted_) {
        return;
    }
    client_.close();
    isStarted_ = false;
    Logger::crash().info("Crash reporting stopped.");
}

void CrashReporter::addBreadcrumb(const std::string& category, const std::string& message,
                                  BreadcrumbLevel level) {
    if (!isStarted_) {
        return;
    }
    client_.addBreadcrumb(level, category, message);
}

} // namespace korvane
