#include "Logger.hpp"

#include <string>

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

Logger::Logger(std::ostream& sink) : sink_(sink) {}

void Logger::log(LogLevel level, std::string_view message) {
    // Built whole and flushed at once so that a line never mixes with another writer's output.
    std::string line;
    line.append(subsystem).append("[").append(category).append("] ");
    line.append(levelName(level)).append(": ").append(message).append("\n");
    sink_ << line << std::flush;
}

} // namespace korvane::watchdog
