/*
 * Checks that messages written through Qt's logging calls arrive in Logger's sink with the
 * expected category, level and bounded text. The fixture puts a recording sink behind Logger and
 * installs QtMessageLog as Qt's message handler, so each test logs through Qt and then reads
 * log_.records.
 */
#include "Foundation/Logger.hpp"
#include "Platform/QtMessageLog.hpp"

#include <QLoggingCategory>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvane {
namespace {

Q_LOGGING_CATEGORY(svgCategory, "qt.svg")

class QtMessageLogTest : public ::testing::Test {
protected:
    struct Recorder : LogSink {
        void write(const LogRecord& record) override { records.push_back(record); }
        std::vector<LogRecord> records;
    };

    void SetUp() override {
        Logger::setSink(&log_);
        QtMessageLog::install();
    }
    // Passing nullptr brings back Qt's default handler. Logger holds a plain pointer to log_, so
    // it has to be cleared before the fixture and its recorder are destroyed.
    void TearDown() override {
        qInstallMessageHandler(nullptr);
        Logger::setSink(nullptr);
    }

    Recorder log_;
};

// What a decoder of Qt's said about an image it could not read: the whole data: URI it was given.
TEST_F(QtMessageLogTest, aQtWarningReachesKorvanesLogInQtsCategoryCutToTheBound) {
    // 12 << 20 is 12,582,912 bytes, so the message can't fit the bound unless it is cut.
    const QByteArray uri = "data:image/svg+xml;base64," + QByteArray(12 << 20, 'A');
    qCWarning(svgCategory, "Could not load %s", uri.constData());
    ASSERT_EQ(log_.records.size(), 1u);
    const LogRecord& record = log_.records[0];
    EXPECT_EQ(record.category, "qt");
    EXPECT_EQ(record.level, LogLevel::notice);
    EXPECT_LE(record.message.size(), Logger::maxMessageBytes);
    EXPECT_TRUE(record.message.starts_with("qt.svg: Could not load data:image/svg+xml;base64,AAAA"))
        << record.message.substr(0, 80);
    EXPECT_TRUE(record.message.ends_with(" bytes]")) << record.message.substr(record.message.size() - 80);
    EXPECT_EQ(record.redactedMessage, record.message);
}

TEST_F(QtMessageLogTest, qtsLevelsMapToTheLogsLevels) {
    qDebug("seen in the journal, and on standard error with KORVANE_DEBUG");
    qInfo("info");
    qWarning("warning");
    qCritical("critical");
    std::vector<LogLevel> levels;
    for (const LogRecord& record : log_.records) {
        levels.push_back(record.level);
    }
    // Comparing whole vectors also proves that each call made exactly one record, in call order.
    EXPECT_EQ(levels, (std::vector{LogLevel::debug, LogLevel::info, LogLevel::notice, LogLevel::error}));
}

} // namespace
} // namespace korvane
