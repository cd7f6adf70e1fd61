/*
 * Formats and delivers the watchdog's log messages. The journal writer is chosen once, when the
 * Logger is built, and may be empty; log() tries it for each message and falls back to the stream
 * when it is empty or refuses.
 */
#include "Logger.hpp"

#include <filesystem>
#include <string>
#include <system_error>

#ifdef KORVANE_HAVE_SYSTEMD
#include <systemd/sd-journal.h>
#endif

namespace korvane::watchdog {
namespace {

constexpr std::string_view subsystem = "com.korvane.watchdog";
constexpr std::string_view category = "watchdog";

std::string_view levelName(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return "debug";
    case LogLevel::info:
        return "info";
    case LogLevel::defaultLevel:
        return "default";
    case LogLevel::error:
        return "error";
    }
    return "error";
}

} // namespace

// The stream is kept by reference and must outlive the Logger.
Logger::Logger(std::ostream& sink, JournalWriter journal) : sink_(sink), journal_(std::move(journal)) {}

JournalWriter Logger::systemJournal() {
#ifdef KORVANE_HAVE_SYSTEMD
    std::error_code error;
    // With the error code, a failed check does not throw and counts as no journal.
    if (!std::filesystem::is_socket("/run/systemd/journal/socket", error)) {
        return {};
    }
    return [](int priority, std::string_view message) {
        // A string_view need not end in a null character, which "%s" relies on, hence the copy.
        const std::string text(message);
        // The message goes in as an argument, never as the format, so a "%" in it stays text.
        return sd_journal_send("MESSAGE=%s", text.c_str(), "PRIORITY=%d", priority,
                               "SYSLOG_IDENTIFIER=korvane-watchdog", "KORVANE_SUBSYSTEM=%s",
                               std::string(subsystem).c_str(), "KORVANE_CATEGORY=%s",
                               std::string(category).c_str(), nullptr) >= 0;
    };
#else
    return {};
#endif
}

int Logger::priority(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return 7;
    case LogLevel::info:
        return 6;
    case LogLevel::defaultLevel:
        return 5;
    case LogLevel::error:
        return 3;
    }
    return 3;
}

void Logger::log(LogLevel level, std::string_view message) {
    // An empty writer tests as false, so it is not called.
    if (journal_ && journal_(priority(level), message)) {
        return;
    }
    // Built whole and flushed at once so that a line never mixes with another writer's output.
    std::string line;
    line.append(subsystem).append("[").append(category).append("] ");
    // An error "x" comes out as "com.korvane.watchdog[watchdog] error: x".
    line.append(levelName(level)).append(": ").append(message).append("\n");
    sink_ << line << std::flush;
}

} // namespace korvane::watchdog
