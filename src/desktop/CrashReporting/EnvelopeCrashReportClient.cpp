/*
 * Keeps reports as files in one folder and posts them from there, so a report outlives a failed
 * send or a restart. captureError() stores events and the signal handler leaves crash files;
 * sendPendingReports() gathers both, envelopeForReport() turns each into a request body and post()
 * sends it. A file is removed once it is accepted or found unusable. inFlight_ stops a file from
 * being posted twice at once, and holdUntil_, which is also kept on disk, pauses reports and
 * session updates alike.
 */
#include "CrashReporting/EnvelopeCrashReportClient.hpp"

#include "CrashReporting/CrashFile.hpp"
#include "CrashReporting/CrashSignalHandler.hpp"
#include "CrashReporting/ElfBuildId.hpp"
#include "Foundation/FileIO.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Logger.hpp"
#include "Foundation/Text.hpp"
#include "Foundation/Uuid.hpp"

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <system_error>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// sendPendingReports() picks files by these two endings. The handler's unfinished file ends in
// ".tmp" and the stored wait has no extension, so neither is taken for a report.
constexpr const char* crashExtension = ".crash";
constexpr const char* eventExtension = ".event";
// Later events carry the most recent breadcrumbs, as many as the service keeps by default.
constexpr std::size_t maximumBreadcrumbs = 100;
// A report is small; the service refuses far less than this anyway.
constexpr double sendTimeoutSeconds = 30;

// The service's ids: 32 lower-case hexadecimal digits.
std::string newEventId() {
    // Session ids are made here as well, and become the names of crash files.
    std::string text = asciiLowercased(Uuid::random().uuidString());
    std::erase(text, '-');
    return text;
}

std::string hexAddress(std::uint64_t value) {
    // "0x", 16 digits and the terminator need 19 characters.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(value));
    return buffer;
}

// The name serves as the exception's type and as the message the beforeSend hook sees. The number
// comes from a file, so a value outside the handler's list still gets a text.
std::string signalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    default:
        return "signal " + std::to_string(signal);
    }
}

std::string_view levelName(BreadcrumbLevel level) {
    switch (level) {
    case BreadcrumbLevel::debug:
        return "debug";
    case BreadcrumbLevel::info:
        return "info";
    case BreadcrumbLevel::warning:
        return "warning";
    case BreadcrumbLevel::error:
        return "error";
    case BreadcrumbLevel::fatal:
        return "fatal";
    }
    // Reached only by a value that is none of the enumerators. With no default branch, compilers
    // can warn when a new level is missing above.
    return "info";
}

// How long to stop sending, or nullopt for no wait. The header counts whatever the status is, and
// a 429 without one waits the usual time. "60" gives 60, while "1.5" stops at the point and "-5"
// at its sign, so both give defaultRetryAfter.
std::optional<double> retryAfterSeconds(const HttpResponse& response) {
    if (const auto it = response.headers.find("retry-after"); it != response.headers.end()) {
        // The wait is a whole number of seconds, in digits only. Anything else (an HTTP date,
        // "inf", a fraction, a number no integer holds) waits the usual time rather than not at
        // all or for good.
        const std::string text = trimmingWhitespaceAndNewlines(it->second);
        std::uint64_t seconds = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (!text.empty() && error == std::errc() && end == text.data() + text.size()) {
            return static_cast<double>(seconds);
        }
        return EnvelopeCrashReportClient::defaultRetryAfter;
    }
    if (response.statusCode == 429) {
        return EnvelopeCrashReportClient::defaultRetryAfter;
    }
    return std::nullopt;
}

// The time a stored wait ends, kept in its file as C writes a number whatever the locale. A file
// that an earlier build wrote where the decimal separator is a comma reads up to the comma; a
// missing or unreadable one holds nothing.
Date storedWaitEnd(const fs::path& file) {
    std::string text;
    try {
        text = readFile(file);
    } catch (const std::exception&) {
        return Date::distantPast();
    }
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // Only the error is checked, not where reading stopped, which is what lets text after the
    // number pass. A time in the distant past means no wait for isHoldingSending().
    return error == std::errc() ? Date(seconds) : Date::distantPast();
}

// std::to_chars writes the shortest text that reads back as the same double, 24 characters at
// most, so the buffer suffices and its error needs no check.
std::string storedWaitText(double seconds) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    return std::string(buffer, end);
}

} // namespace

// retryAfterFile_ is built from folder_, as the parameter has been moved from by then; folder_
// must therefore be declared before it in the class.
EnvelopeCrashReportClient::EnvelopeCrashReportClient(Scheduler& loop, HttpClient& http,
                                                     fs::path reportsFolder)
    : loop_(loop), http_(http), folder_(std::move(reportsFolder)), retryAfterFile_(folder_ / "retry-after") {}

// Sends no "exited" update, unlike close(). After close() started_ is false, so a handler
// installed since then by another client is left alone.
EnvelopeCrashReportClient::~EnvelopeCrashReportClient() {
    if (started_) {
        CrashSignalHandler::uninstall();
    }
}

fs::path EnvelopeCrashReportClient::defaultReportsFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    // A relative or empty XDG_STATE_HOME is ignored. With HOME at "/home/u" the result is
    // "/home/u/.local/state/Korvane/crash-reports".
    const fs::path base = state != nullptr && *state == '/'
                              ? fs::path(state)
                              : fs::path(home != nullptr ? home : "/") / ".local/state";
    return base / "Korvane" / "crash-reports";
}

// A second call while running returns true and ignores its options. False leaves the client
// stopped, with nothing sent or installed; a crash handler that cannot be installed is only
// logged, since captured errors still work without it.
bool EnvelopeCrashReportClient::start(const CrashReportOptions& options) {
    if (started_) {
        return true;
    }
    dsn_ = CrashDsn::parse(options.dsn);
    if (!dsn_) {
        Logger::crash().error("Crash reporting DSN is not usable; reports stay off.");
        return false;
    }
    std::error_code error;
    fs::create_directories(folder_, error);
    // Reports hold user ids and file paths, so group and others lose their access, also to a
    // folder that existed before. Errors from both calls are passed over, and the check below
    // decides.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, error);
    if (!fs::is_directory(folder_)) {
        Logger::crash().error("Crash reports folder cannot be made: %s.", folder_.string());
        return false;
    }
    options_ = options;
    started_ = true;
    sessionId_ = newEventId();
    sessionStarted_ = loop_.now();
    sessionErrors_ = 0;
    // A wait imposed during an earlier run still counts, so it has to be read before the first
    // send.
    holdUntil_ = storedWaitEnd(retryAfterFile_);
    if (options.enableCrashHandler) {
        // These lines are read back by CrashFile::parse(), so the keys must match its own. The
        // names may hold no line break, and an empty release name would make it refuse the crash
        // file.
        const std::string preamble =
            "release " + options.releaseName + "\nenvironment " + options.environment + "\nsession " +
            sessionId_ + " " +
            std::to_string(static_cast<long long>(sessionStarted_.timeIntervalSince1970())) + "\n";
        // The session id in the name gives each run its own file, so a crash does not overwrite a
        // report still waiting from an earlier run.
        if (!CrashSignalHandler::install(folder_ / (sessionId_ + crashExtension), preamble)) {
            Logger::crash().error("Crash handler could not be installed.");
        }
    }
    // On a later turn: the caller sets the user right after starting, and sessions carry it.
    loop_.post(lifetime_.guard([](EnvelopeCrashReportClient& self) {
        // close() may have run between start() and this turn.
        if (!self.started_) {
            return;
        }
        if (self.options_.enableAutoSessionTracking) {
            // The first update opens the session; those from the timer only refresh it.
            self.sendSession("ok", true);
            self.sessionTimer_ = self.loop_.every(self.options_.sessionTrackingIntervalMillis / 1000,
                                                  self.lifetime_.guard([](EnvelopeCrashReportClient& client) {
                                                      client.sendSession("ok", false);
                                                  }));
        }
        // This is where crash files left by earlier runs are picked up.
        self.sendPendingReports();
    }));
    return true;
}

void EnvelopeCrashReportClient::close() {
    if (!started_) {
        return;
    }
    // The timer stops first, so that no "ok" follows the "exited" below. Reports still in the
    // folder wait for the next start.
    sessionTimer_.cancel();
    if (options_.enableAutoSessionTracking) {
        sendSession("exited", false);
    }
    CrashSignalHandler::uninstall();
    started_ = false;
}

// Works before start() too, so early breadcrumbs reach later events. They live in memory only:
// captureError() adds them to its events, while crash events have none. The 101st pushes out the
// oldest.
void EnvelopeCrashReportClient::addBreadcrumb(BreadcrumbLevel level, const std::string& category,
                                              const std::string& message) {
    breadcrumbs_.push_back(Json{{"timestamp", loop_.now().timeIntervalSince1970()},
                                {"level", levelName(level)},
                                {"category", category},
                                {"message", message}});
    if (breadcrumbs_.size() > maximumBreadcrumbs) {
        breadcrumbs_.pop_front();
    }
}

// Stores the event before trying to send it, so a wait or a failed request does not lose it.
// configureScope is called without a check and must hold a function.
void EnvelopeCrashReportClient::captureError(const std::string& description, const std::string& errorType,
                                             const std::function<void(CrashScope&)>& configureScope) {
    if (!started_) {
        return;
    }
    CrashScope scope;
    configureScope(scope);
    Json event{
        {"event_id", newEventId()},
        {"timestamp", loop_.now().timeIntervalSince1970()},
        {"platform", "native"},
        {"level", "error"},
        {"release", options_.releaseName},
        {"environment", options_.environment},
        {"exception",
         {{"values", Json::array({Json{{"type", errorType},
                                       {"value", description},
                                       {"mechanism", {{"type", "generic"}, {"handled", true}}}}})}}},
        {"breadcrumbs", {{"values", Json(std::vector<Json>(breadcrumbs_.begin(), breadcrumbs_.end()))}}}};
    if (!scope.extra().empty()) {
        event["extra"] = Json(scope.extra());
    }
    if (userId_) {
        event["user"] = {{"id", *userId_}};
    }
    // The hook runs before the file is written, so what it takes out does not reach the disk
    // either.
    event = passThroughHook(std::move(event), description);
    // Counted even when storing fails below; the next session update reports the new total.
    ++sessionErrors_;
    // The id is still there after the hook, which has no access to it, and makes the file name
    // unique.
    const std::string name = event["event_id"].get<std::string>() + eventExtension;
    try {
        writeFileAtomically(folder_ / name, writeJsonCompact(event));
    } catch (const std::exception& e) {
        Logger::crash().error("Crash report could not be stored: %s.", e.what());
        return;
    }
    sendPendingReports();
}

// Shows the hook a reduced view of the event and copies its answer back. The view has the level,
// message, user id, request and extra values; the exception, breadcrumbs and images are neither
// shown nor changed. A message altered by the hook is ignored.
Json EnvelopeCrashReportClient::passThroughHook(Json event, const std::string& message) const {
    if (!options_.beforeSend) {
        return event;
    }
    CrashEvent view;
    view.level = event.value("level", "error");
    view.message = message;
    if (event.contains("user") && event["user"].contains("id")) {
        view.userId = event["user"]["id"].get<std::string>();
    }
    if (event.contains("request")) {
        view.request = event["request"];
    }
    if (event.contains("extra")) {
        view.extra = event["extra"].get<std::map<std::string, Json>>();
    }
    const CrashEvent result = options_.beforeSend(std::move(view));
    // The old values go first so that a field the hook cleared is really gone: with userId reset,
    // the event has no "user" at all.
    event.erase("user");
    event.erase("request");
    event.erase("extra");
    if (result.userId) {
        event["user"] = {{"id", *result.userId}};
    }
    if (result.request) {
        event["request"] = *result.request;
    }
    if (!result.extra.empty()) {
        event["extra"] = Json(result.extra);
    }
    event["level"] = result.level;
    return event;
}

// The wait is checked once per call, so one set by an answer holds back later calls, not the
// reports already handed out in this pass.
void EnvelopeCrashReportClient::sendPendingReports() {
    if (!started_ || isHoldingSending()) {
        return;
    }
    std::error_code error;
    std::vector<fs::path> reports;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception. Paths are collected first because sendReport() may delete files, which should not
    // happen while the folder is being listed.
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
        const auto extension = entry.path().extension();
        if (extension == crashExtension || extension == eventExtension) {
            reports.push_back(entry.path());
        }
    }
    std::sort(reports.begin(), reports.end());
    for (const auto& report : reports) {
        // captureError() can lead here while earlier requests are still open; their files are
        // still in the folder.
        if (!inFlight_.contains(report)) {
            sendReport(report);
        }
    }
}

// On refusal or failure the file stays and is tried again by a later sendPendingReports().
void EnvelopeCrashReportClient::sendReport(const fs::path& file) {
    const auto body = envelopeForReport(file);
    if (!body) {
        return;
    }
    // Has to come before post(), which calls back at once when the URL is unusable. The other way
    // round, the path would stay in the set and the report would not be tried again in this run.
    inFlight_.insert(file);
    post(*body, lifetime_.guard([file](EnvelopeCrashReportClient& self, bool accepted) {
        self.inFlight_.erase(file);
        if (accepted) {
            std::error_code error;
            fs::remove(file, error);
        }
    }));
}

// Builds the request body for a stored report, or returns nullopt when there is nothing to send. A
// file that can never become a report is deleted on the way, or it would fail again at each
// attempt; one whose size cannot be read is left where it is.
std::optional<std::string> EnvelopeCrashReportClient::envelopeForReport(const fs::path& file) {
    const auto drop = [&file](const std::string& why) {
        Logger::crash().error("Dropped crash report %s: %s.", file.filename().string(), why);
        std::error_code error;
        fs::remove(file, error);
        return std::nullopt;
    };
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error) {
        return std::nullopt;
    }
    // Checked on the file's size so that an oversized file is not loaded into memory first.
    if (size > CrashFile::maximumSize) {
        return drop("it is too large");
    }
    std::string text;
    try {
        text = readFile(file);
    } catch (const std::exception& e) {
        return drop(e.what());
    }
    if (file.extension() == eventExtension) {
        // The last argument turns exceptions off: broken text gives a discarded value, which is
        // not an object and is dropped below.
        const Json event = Json::parse(text, nullptr, false);
        if (!event.is_object() || !event.contains("event_id") || !event["event_id"].is_string()) {
            return drop("it is not an event");
        }
        // Stored events passed the hook before they were written, so they go out as they are.
        return envelope(event["event_id"].get<std::string>(), {{"event", event}});
    }
    auto parsed = CrashFile::parse(text);
    if (const auto* why = std::get_if<std::string>(&parsed)) {
        return drop(*why);
    }
    const auto& crash = std::get<CrashFile>(parsed);
    // A crash file is raw output of the signal handler, so its event meets the hook only here.
    Json event = passThroughHook(crashEvent(crash), signalName(crash.signal));
    // Copied out now because the event is moved into the list on the next line.
    const std::string eventId = event["event_id"].get<std::string>();
    std::vector<std::pair<std::string, Json>> items{{"event", std::move(event)}};
    if (options_.enableAutoSessionTracking && !crash.sessionId.empty()) {
        items.emplace_back("session", crashedSession(crash));
    }
    return envelope(eventId, items);
}

// Builds the event from what the crash file says, including release and environment, since the run
// that crashed may have been another release than this one. The user is the exception: the file
// holds none, so the current one is used.
Json EnvelopeCrashReportClient::crashEvent(const CrashFile& crash) const {
    Json frames = Json::array();
    // The service wants the oldest call first.
    for (auto it = crash.frames.rbegin(); it != crash.frames.rend(); ++it) {
        frames.push_back({{"instruction_addr", hexAddress(*it)}});
    }
    Json images = Json::array();
    for (const auto& module : crash.modules) {
        // A module from 0x1000 to 0x5000 is listed with address 0x1000 and size 16384.
        Json image{{"type", "elf"},
                   {"code_file", module.path},
                   {"image_addr", hexAddress(module.start)},
                   {"image_size", module.end - module.start}};
        // The id is read from the file now on disk. A module that is gone or has no id stays in
        // the list, with its address range only.
        if (const auto buildId = elfBuildId(module.path)) {
            image["code_id"] = *buildId;
            image["debug_id"] = debugIdFromBuildId(*buildId);
        }
        images.push_back(std::move(image));
    }
    const std::string name = signalName(crash.signal);
    Json event{
        {"event_id", newEventId()},
        {"timestamp", crash.time},
        {"platform", "native"},
        {"level", "fatal"},
        {"release", crash.release},
        {"environment", crash.environment},
        {"exception",
         {{"values", Json::array({Json{{"type", name},
                                       {"value", name + " at " + hexAddress(crash.faultAddress)},
                                       {"mechanism",
                                        {{"type", "signalhandler"},
                                         {"handled", false},
                                         {"meta", {{"signal", {{"number", crash.signal}, {"name", name}}}}}}},
                                       {"stacktrace", {{"frames", frames}}}}})}}},
        {"debug_meta", {{"images", images}}}};
    if (userId_) {
        event["user"] = {{"id", *userId_}};
    }
    return event;
}

// Ends the session of the run that crashed, under that run's own id and with init false, as it is
// no new session. The duration is held at zero or above in case the clock was set back: started at
// 1000 and crashed at 990 gives 0, not -10.
Json EnvelopeCrashReportClient::crashedSession(const CrashFile& crash) const {
    Json session{{"sid", crash.sessionId},
                 {"init", false},
                 {"started", Date(static_cast<double>(crash.sessionStarted)).iso8601()},
                 {"timestamp", Date(static_cast<double>(crash.time)).iso8601()},
                 {"status", "crashed"},
                 {"errors", 1},
                 {"duration", std::max<std::int64_t>(0, crash.time - crash.sessionStarted)},
                 {"attrs", {{"release", crash.release}, {"environment", crash.environment}}}};
    if (userId_) {
        session["did"] = *userId_;
    }
    return session;
}

// Errors and duration are totals since the start, not changes since the last update: 3 errors and
// 60 seconds stay in each later update until they grow. One lost update therefore loses no count
// as long as another follows.
Json EnvelopeCrashReportClient::sessionUpdate(const std::string& status, bool init) const {
    Json session{{"sid", sessionId_},
                 {"init", init},
                 {"started", sessionStarted_.iso8601()},
                 {"timestamp", loop_.now().iso8601()},
                 {"status", status},
                 {"errors", sessionErrors_},
                 {"duration", loop_.now().timeIntervalSince(sessionStarted_)},
                 {"attrs", {{"release", options_.releaseName}, {"environment", options_.environment}}}};
    if (userId_) {
        session["did"] = *userId_;
    }
    return session;
}

// Updates are not stored: one that falls into a wait or is refused is not sent again. The empty
// event id keeps "event_id" out of the envelope's header.
void EnvelopeCrashReportClient::sendSession(const std::string& status, bool init) {
    if (isHoldingSending()) {
        return;
    }
    post(envelope({}, {{"session", sessionUpdate(status, init)}}), [](bool) {});
}

// One header line, then two lines per item: its own header and its payload. The length counts the
// payload's bytes without the line break, so {"a":1} gives 7 and a non-ASCII letter in UTF-8
// counts more than once. The layout relies on writeJsonCompact() keeping each value on one line.
std::string
EnvelopeCrashReportClient::envelope(const std::string& eventId,
                                    const std::vector<std::pair<std::string, Json>>& items) const {
    Json header{{"dsn", dsn_->text}, {"sent_at", loop_.now().iso8601()}};
    if (!eventId.empty()) {
        header["event_id"] = eventId;
    }
    std::string body = writeJsonCompact(header) + "\n";
    for (const auto& [type, payload] : items) {
        const std::string text = writeJsonCompact(payload);
        body += writeJsonCompact(Json{{"type", type}, {"length", text.size()}}) + "\n" + text + "\n";
    }
    return body;
}

// Needs dsn_, so a successful start() must have come first; close() leaves it set. `done` is told
// whether the service took the body, and with an unusable URL it is called before this returns, so
// callers must have their state ready.
void EnvelopeCrashReportClient::post(const std::string& body, std::function<void(bool accepted)> done) {
    const auto url = Url::parse(dsn_->envelopeUrl());
    if (!url) {
        done(false);
        return;
    }
    HttpRequest request{
        "POST",
        *url,
        sendTimeoutSeconds,
        {{"Content-Type", "application/x-sentry-envelope"}, {"X-Sentry-Auth", dsn_->authHeader(clientName)}},
        body};
    http_.send(request,
               [lifetime = lifetime_.guard([](EnvelopeCrashReportClient& self, const HttpResult& result,
                                              const std::function<void(bool)>& finish) {
                   if (!result.response) {
                       Logger::crash().error("Crash report not sent: %s.", result.errorDescription);
                       finish(false);
                       return;
                   }
                   // A response without a status counts as 0 and so as refused.
                   const int status = result.response->statusCode.value_or(0);
                   // Looked at before the status is judged, because an accepted request can also
                   // ask for a pause.
                   if (const auto wait = retryAfterSeconds(*result.response)) {
                       self.holdSendingFor(*wait);
                   }
                   const bool accepted = status >= 200 && status < 300;
                   if (!accepted) {
                       Logger::crash().error("Crash report refused with HTTP %d.", status);
                   }
                   finish(accepted);
               }),
                done = std::move(done)](const HttpResult& result) mutable { lifetime(result, done); });
}

// The new end replaces the old one even when it is earlier: at 1000 a wait of 60 seconds gives
// 1060. It is set in memory first, so if the file cannot be written the wait still holds for this
// run.
void EnvelopeCrashReportClient::holdSendingFor(double seconds) {
    holdUntil_ = loop_.now().addingTimeInterval(seconds);
    try {
        writeFileAtomically(retryAfterFile_, storedWaitText(holdUntil_.timeIntervalSince1970()));
    } catch (const std::exception& e) {
        Logger::crash().error("Crash report wait could not be stored: %s.", e.what());
    }
}

bool EnvelopeCrashReportClient::isHoldingSending() const {
    // At the exact end time sending is allowed again, and a wait of 0 seconds holds nothing back.
    return loop_.now() < holdUntil_;
}

} // namespace korvane
