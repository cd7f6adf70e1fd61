#pragma once

#include <ostream>
#include <string_view>

namespace korvane::watchdog {

enum class LogLevel { debug, info, defaultLevel, error };

// Writes one line per message, tagged with the watchdog's subsystem and category.
class Logger {
public:
    explicit Logger(std::ostream& sink);

    void log(LogLevel level, std::string_view message);

private:
    std::ostream& sink_;
};

} // namespace korvane::watchdog
