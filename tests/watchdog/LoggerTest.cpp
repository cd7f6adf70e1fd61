/*
 * Checks where Logger sends a message: to the journal function if it has one that accepts the
 * message, otherwise as a prefixed line to the stream.
 */
#include "Logger.hpp"

#include <gtest/gtest.h>
#include <sstream>
#include <utility>
#include <vector>

namespace korvane::watchdog::test {
namespace {

TEST(Logger, writesToTheJournalWithTheLevelsPriority) {
    std::ostringstream lines;
    std::vector<std::pair<int, std::string>> sent;
    Logger logger(lines, [&](int priority, std::string_view message) {
        sent.emplace_back(priority, std::string(message));
        return true;
    });
    logger.log(LogLevel::debug, "a");
    logger.log(LogLevel::info, "b");
    logger.log(LogLevel::defaultLevel, "c");
    // The "%s" must arrive unchanged, which shows that the message is not used as a format string.
    logger.log(LogLevel::error, "d 100%s");
    EXPECT_EQ(sent, (std::vector<std::pair<int, std::string>>{{7, "a"}, {6, "b"}, {5, "c"}, {3, "d 100%s"}}));
    // A message the journal took must not appear on the stream a second time.
    EXPECT_EQ(lines.str(), "");
}

TEST(Logger, writesLinesWithoutAJournalOrWhenItRefuses) {
    std::ostringstream lines;
    Logger(lines).log(LogLevel::info, "plain");
    // Returning false means the journal refused the message, and that alone brings the line to the
    // stream.
    Logger(lines, [](int, std::string_view) { return false; }).log(LogLevel::error, "refused");
    EXPECT_EQ(lines.str(), "com.korvane.watchdog[watchdog] info: plain\n"
                           "com.korvane.watchdog[watchdog] error: refused\n");
}

} // namespace
} // namespace korvane::watchdog::test
