/*
 * Checks how log messages are filled in, redacted, cut to a size bound and written out. The
 * formatter is called directly, while the tests of Logger construct a SimulatedMac, log through a
 * category's logger and read back the captured records. The standard error sink gets hand-made
 * records, with std::cerr pointed at a test buffer meanwhile.
 */
#include "Foundation/Logger.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

using namespace korvane;

// Text arguments are private unless marked public, and numbers are public unless marked private,
// so %s hides "disk full" while %ld shows 500. A specifier without an argument gives a missing
// marker in both forms instead of reading past the list.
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
    // Taking 0 of count bytes makes the insertion fail and sets an error state on std::cerr, which
    // blocks later output until it is cleared. A sink that left it set would lose "kept" too.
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
        // All three texts are the same, so the expected line holds whichever of them the sink
        // prints.
        return LogRecord{"com.korvane.app", "dock", LogLevel::notice, message, message, message};
    };
    sink.write(record("lost"));
    sink.write(record("kept"));
    // std::cerr outlives this test and the buffer does not, so the old one goes back before the
    // scope ends. Setting it also clears the stream's error state.
    std::cerr.rdbuf(previous);
    EXPECT_EQ(buffer.str(), "com.korvane.app[dock] default: kept\n");
}

// times counts copies, not bytes: 3000 of the two-byte é make 6000 bytes.
std::string repeated(std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// A message past the bound keeps its start up to a character's first byte, and tells how long it
// was; one at the bound stays whole. The full and the redacted text are both bounded.
TEST(Logger, AMessagePastTheBoundIsCutAtACharacterWithAMarkOfItsLength) {
    SimulatedMac mac;
    struct Case {
        const char* name;
        std::string text;
        bool cut;
    };
    const std::vector<Case> cases = {
        {"a decoder's 12 MB data: URI", "data:image/svg+xml;base64," + std::string(12 << 20, 'A'), true},
        {"exactly the bound", std::string(Logger::maxMessageBytes, 'x'), false},
        {"one byte past it", std::string(Logger::maxMessageBytes + 1, 'x'), true},
        // Offset by one so that the bound falls inside a character.
        {"two-byte characters", "x" + repeated("é", 3000), true},
        {"four-byte characters", repeated("😀", 2000), true},
        {"four-byte characters, offset", "x" + repeated("😀", 2000), true},
        {"four-byte characters, offset twice", "xx" + repeated("😀", 2000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mac.log().clear();
        // Marked public, the text is not redacted, so one set of checks covers both forms.
        Logger::dock().notice("%{public}s", c.text);
        ASSERT_EQ(mac.log().records().size(), 1u);
        const LogRecord& record = mac.log().records()[0];
        EXPECT_EQ(record.redactedMessage, record.message);
        if (!c.cut) {
            EXPECT_EQ(record.message, c.text);
            continue;
        }
        const std::string mark = "… [cut from " + std::to_string(c.text.size()) + " bytes]";
        EXPECT_LE(record.message.size(), Logger::maxMessageBytes);
        // The mark counts towards the bound. A UTF-8 character has at most four bytes, so backing
        // up to its first gives up three at most.
        EXPECT_GT(record.message.size(), Logger::maxMessageBytes - 4);
        ASSERT_TRUE(record.message.ends_with(mark)) << record.message.substr(record.message.size() - 60);
        const std::string kept = record.message.substr(0, record.message.size() - mark.size());
        EXPECT_TRUE(c.text.starts_with(kept));
        // The kept text ends where a character of the original starts.
        EXPECT_NE(static_cast<unsigned char>(c.text[kept.size()]) & 0xC0, 0x80);
    }
}
