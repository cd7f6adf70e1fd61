#include "Foundation/Logger.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

using namespace korvane;

TEST(Logger, FormatsEachSpecifierAndRedactsPrivateArguments) {
    struct Case {
        const char* format;
        std::vector<LogArg> args;
        const char* full;
        const char* redacted;
    };
    const std::vector<Case> cases = {
        {"Failed to save %s: %s.",
         {"A.json", "disk full"},
         "Failed to save A.json: disk full.",
         "Failed to save <private>: <private>."},
        {"Opened %{public}s.", {"Finder"}, "Opened Finder.", "Opened Finder."},
        {"Hidden %{private}ld.", {42L}, "Hidden 42.", "Hidden <private>."},
        {"Analytics flush returned HTTP %ld.",
         {500L},
         "Analytics flush returned HTTP 500.",
         "Analytics flush returned HTTP 500."},
        {"Window %u at %f; ok %{bool}d; 100%%",
         {7u, 0.5, true},
         "Window 7 at 0.500000; ok true; 100%",
         "Window 7 at 0.500000; ok true; 100%"},
        {"Missing %s", {}, "Missing <missing>", "Missing <missing>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatLogMessage(c.format, c.args, false), c.full);
        EXPECT_EQ(formatLogMessage(c.format, c.args, true), c.redacted);
    }
}

TEST(Logger, CategoriesShareTheApplicationSubsystem) {
    SimulatedMac mac;
    Logger::persistence().error("Failed to decode %s: %s.", "x.json", "bad");
    Logger::dock().debug("Relaunch failed: %s.", "nope");
    ASSERT_EQ(mac.log().records().size(), 2u);
    const LogRecord& first = mac.log().records()[0];
    EXPECT_EQ(first.subsystem, "com.korvane.app");
    EXPECT_EQ(first.category, "persistence");
    EXPECT_EQ(first.level, LogLevel::error);
    EXPECT_EQ(first.format, "Failed to decode %s: %s.");
    EXPECT_EQ(first.message, "Failed to decode x.json: bad.");
    EXPECT_EQ(&Logger::dock(), &Logger::dock()); // one logger per category
    EXPECT_EQ(mac.log().records()[1].category, "dock");
}

// Standard error whose first write fails, as a pipe does once its reader has gone.
class FailingOnceBuffer : public std::stringbuf {
protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        if (!failed_) {
            failed_ = true;
            return 0;
        }
        return std::stringbuf::xsputn(text, count);
    }

private:
    bool failed_ = false;
};

TEST(Logger, ALineStandardErrorRefusesIsDroppedAndTheNextIsWritten) {
    FailingOnceBuffer buffer;
    std::streambuf* const previous = std::cerr.rdbuf(&buffer);
    StandardErrorLogSink sink(false);
    const auto record = [](const std::string& message) {
        return LogRecord{"com.korvane.app", "dock", LogLevel::notice, message, message, message};
    };
    sink.write(record("lost"));
    sink.write(record("kept"));
    std::cerr.rdbuf(previous);
    EXPECT_EQ(buffer.str(), "com.korvane.app[dock] default: kept\n");
}
