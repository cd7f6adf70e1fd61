#pragma once

#include <functional>
#include <ostream>
#include <string_view>

namespace korvane::watchdog {

enum class LogLevel { debug, info, defaultLevel, error };

// Hands one message to the systemd journal with a syslog priority; false when it was refused.
using JournalWriter = std::function<bool(int priority, std::string_view message)>;

// Writes each message to the journal, with the priority of its level, when there is a journal;
// otherwise, or when the journal refuses it, as one line tagged with the watchdog's subsystem and
// category.
class Logger {
public:
    explicit Logger(std::ostream& sink, JournalWriter journal = {});

    // The systemd journal's writer when this build has libsystemd and the journal is running.
    static JournalWriter systemJournal();
    // The syslog priority of a level: debug 7, info 6, default 5 (notice), error 3.
    static int priority(LogLevel level);

    void log(LogLevel level, std::string_view message);

private:
    std::ostream& sink_;
    JournalWriter journal_;
};

} // namespace korvane::watchdog
