/*
 * Captures standard error around single writes to check what JournalLogSink prints when it is
 * built with false. One test pins which of a record's two texts appears in each build type, the
 * other which levels appear for each value of KORVANE_DEBUG.
 */
#include "../../shared/ScopedEnvironmentVariable.hpp"
#include "Platform/JournalLogSink.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace korvane {
namespace {

// All three texts are the same, so a search for the message works whether the build prints the
// plain or the redacted one.
LogRecord record(LogLevel level, const std::string& message) {
    return {.subsystem = "com.korvane.app",
            .category = "preview",
            .level = level,
            .format = message,
            .message = message,
            .redactedMessage = message};
}

std::string standardErrorOf(JournalLogSink& sink, const LogRecord& written) {
    ::testing::internal::CaptureStderr();
    // The capture ends right after this call, so a line counts only if it is written before
    // write() returns.
    sink.write(written);
    return ::testing::internal::GetCapturedStderr();
}

TEST(JournalLogSink, withoutAJournalWritesToStandardErrorAndRedactsPrivateTextInReleaseBuilds) {
    JournalLogSink sink(false);
    const LogRecord record{.subsystem = "com.korvane.app",
                           .category = "persistence",
                           .level = LogLevel::error,
                           .format = "Failed to save %s: %s.",
                           .message = "Failed to save A: B.",
                           .redactedMessage = "Failed to save <private>: <private>."};
    const std::string written = standardErrorOf(sink, record);
#ifdef NDEBUG
    // The two texts differ only in their arguments, so finding one in full rules out that the
    // other was printed in its place.
    EXPECT_NE(written.find("Failed to save <private>: <private>."), std::string::npos) << written;
#else
    EXPECT_NE(written.find("Failed to save A: B."), std::string::npos) << written;
#endif
}

TEST(JournalLogSink, standardErrorCarriesDebugLinesOnlyWhenKorvaneDebugAsksForThem) {
    struct Case {
        std::optional<std::string> variable;
        bool debugShown;
    };
    // An unset variable, an empty one and "0" all keep debug lines out, while "yes" shows that
    // values other than "1" turn them on.
    const Case cases[] = {{std::nullopt, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable.value_or("unset"));
        // Set before the sink is built and kept until the iteration ends, so the value holds both
        // at construction and at each write.
        const testing::ScopedEnvironmentVariable variable("KORVANE_DEBUG", c.variable);
        JournalLogSink sink(false);
        const std::string debug =
            standardErrorOf(sink, record(LogLevel::debug, "Cached thumbnail for window 7."));
        EXPECT_EQ(debug.find("Cached thumbnail for window 7.") != std::string::npos, c.debugShown) << debug;
        // These levels must appear in all five cases, so the variable may affect debug lines
        // alone.
        for (const LogLevel level : {LogLevel::info, LogLevel::notice, LogLevel::error}) {
            const std::string line = standardErrorOf(sink, record(level, "Dock shown."));
            EXPECT_NE(line.find("Dock shown."), std::string::npos) << logLevelName(level);
        }
    }
}

} // namespace
} // namespace korvane
