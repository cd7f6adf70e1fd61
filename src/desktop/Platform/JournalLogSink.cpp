/*
 * Writes each log record to the systemd journal when it can and to standard error otherwise. The
 * constructor settles once whether the journal is used and whether debug records may go to
 * standard error. After that, write() tries the journal and falls through to fallback_ when there
 * is none or the send fails.
 */
#include "Platform/JournalLogSink.hpp"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#ifdef KORVANE_HAVE_SYSTEMD
#include <syslog.h>
#include <systemd/sd-journal.h>
#endif

namespace korvane {
namespace {

#ifdef NDEBUG
constexpr bool redactPrivate = true;
#else
constexpr bool redactPrivate = false;
#endif

#ifdef KORVANE_HAVE_SYSTEMD
const std::string& messageText(const LogRecord& record) {
    return redactPrivate ? record.redactedMessage : record.message;
}

// The error_code overload does not throw: a path that is missing or cannot be looked at counts as
// no journal.
bool journalIsRunning() {
    std::error_code error;
    return std::filesystem::is_socket("/run/systemd/journal/socket", error);
}

int priority(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return LOG_DEBUG;
    case LogLevel::info:
        return LOG_INFO;
    case LogLevel::notice:
        return LOG_NOTICE;
    case LogLevel::error:
        return LOG_ERR;
    }
    // Reached only by a value outside the enumerators, which is then logged as a notice.
    return LOG_NOTICE;
}
#else
bool journalIsRunning() {
    return false;
}
#endif

bool debugRequested() {
    const char* value = std::getenv("KORVANE_DEBUG");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

} // namespace

JournalLogSink::JournalLogSink(bool useJournal)
    : journal_(useJournal && journalIsRunning())
    , debugToStandardError_(debugRequested())
    , fallback_(redactPrivate) {}

void JournalLogSink::write(const LogRecord& record) {
#ifdef KORVANE_HAVE_SYSTEMD
    // The message goes in as an argument, never as the format, so a "%" in it stays text.
    if (journal_ &&
        sd_journal_send("MESSAGE=%s", messageText(record).c_str(), "PRIORITY=%d", priority(record.level),
                        "SYSLOG_IDENTIFIER=korvane", "KORVANE_SUBSYSTEM=%s", record.subsystem.c_str(),
                        "KORVANE_CATEGORY=%s", record.category.c_str(), nullptr) >= 0) {
        return;
    }
#endif
    // This also holds for a debug record the journal has just refused: without KORVANE_DEBUG it is
    // dropped here.
    if (record.level == LogLevel::debug && !debugToStandardError_) {
        return;
    }
    // Logging never fails: a record the journal refused still reaches standard error.
    fallback_.write(record);
}

} // namespace korvane
