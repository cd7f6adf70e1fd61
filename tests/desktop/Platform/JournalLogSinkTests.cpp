#include "Platform/JournalLogSink.hpp"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(JournalLogSink, withoutAJournalWritesToStandardErrorAndRedactsPrivateTextInReleaseBuilds) {
    JournalLogSink sink;
    if (sink.writesToJournal()) {
        GTEST_SKIP() << "this machine runs a journal";
    }
    const LogRecord record{.subsystem = "com.korvane.app",
                           .category = "persistence",
                           .level = LogLevel::error,
                           .format = "Failed to save %s: %s.",
                           .message = "Failed to save A: B.",
                           .redactedMessage = "Failed to save <private>: <private>."};
    testing::internal::CaptureStderr();
    sink.write(record);
    const std::string written = testing::internal::GetCapturedStderr();
#ifdef NDEBUG
    EXPECT_NE(written.find("Failed to save <private>: <private>."), std::string::npos) << written;
#else
    EXPECT_NE(written.find("Failed to save A: B."), std::string::npos) << written;
#endif
}

} // namespace
} // namespace korvane
