#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvane {

// A crash file the signal handler left, read back at the next start.
struct CrashFile {
    // One mapped file of the crashed process: where its image began and ended.
    struct Module {
        std::string path;
        std::uint64_t start = 0;
        std::uint64_t end = 0;
    };

    std::string release;
    std::string environment;
    std::string sessionId;
    std::int64_t sessionStarted = 0;
    std::int64_t time = 0;
    int signal = 0;
    std::uint64_t faultAddress = 0;
    // Innermost first, as the handler saw them.
    std::vector<std::uint64_t> frames;
    std::vector<Module> modules;

    // A file larger than this is not one the handler wrote.
    static constexpr std::size_t maximumSize = 4 * 1024 * 1024;

    // The file, or why it cannot be used (too large, not a crash file, cut short, malformed).
    static std::variant<CrashFile, std::string> parse(const std::string& text);
};

} // namespace korvane
