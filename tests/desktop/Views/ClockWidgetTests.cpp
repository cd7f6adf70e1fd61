#include "EventLoopWait.hpp"
#include "Foundation/Logger.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Views/ClockWidget.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace korvane {
namespace {

void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

class RecordingLogSink : public LogSink {
public:
    void write(const LogRecord& record) override { records.push_back(record); }
    std::size_t count(const std::string& message) const {
        return static_cast<std::size_t>(std::count_if(
            records.begin(), records.end(), [&](const LogRecord& r) { return r.message == message; }));
    }
    std::vector<LogRecord> records;
};

void click(QWidget& widget) {
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
}

// A Linux desktop has no calendar under the named identifier (or one that needs a terminal): a
// click starts the application the desktop's MIME defaults choose for calendar documents.
TEST(ClockWidgetTest, aClickStartsTheDesktopsDefaultCalendarApplication) {
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root / "etc").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root / "usr").c_str(), 1);
    const auto started = root / "agenda-started";
    const auto terminalStarted = root / "terminal-agenda-started";
    write(root / "data/applications/org.example.Agenda.desktop",
          "[Desktop Entry]\nType=Application\nName=Agenda\nExec=touch " + started.string() +
              "\nMimeType=text/plain;\n");
    write(root / "usr/applications/org.example.TermAgenda.desktop",
          "[Desktop Entry]\nType=Application\nName=Term Agenda\nTerminal=true\nExec=touch " +
              terminalStarted.string() + "\nMimeType=text/calendar;\n");
    write(root / "data/applications/com.apple.iCal.desktop",
          "[Desktop Entry]\nType=Application\nName=Calendar\nTerminal=true\nExec=touch " +
              terminalStarted.string() + "\n");

    DesktopPlatform platform;
    ClockWidget clock(
        std::make_unique<ClockWidgetView>(DockWidget::ClockConfiguration::defaultConfiguration(),
                                          DockStyle::defaultStyle(), platform.scheduler()));
    clock.resize(80, 50);
    // The entries are read on a worker: the defaults are chosen among them once they arrive.
    ASSERT_TRUE(test::waitUntil(
        [&] { return platform.workspace().urlForApplicationToOpen("text/plain").has_value(); }));

    RecordingLogSink log;
    Logger::setSink(&log);
    // Both calendar applications need a terminal, which a dock has none of: nothing starts, and
    // the click is logged.
    click(clock);
    EXPECT_EQ(platform.workspace().urlForApplication("com.apple.iCal"), std::nullopt);
    EXPECT_EQ(platform.workspace().urlForApplicationToOpen("text/calendar"), std::nullopt);
    EXPECT_EQ(log.count("Calendar app not installed; clock click ignored."), 1u);

    write(root / "config/mimeapps.list",
          "[Default Applications]\ntext/calendar=org.example.Agenda.desktop\n");
    // The lists are read again on a worker once the change has settled.
    ASSERT_TRUE(test::waitUntil(
        [&] { return platform.workspace().urlForApplicationToOpen("text/calendar").has_value(); }));
    click(clock);
    EXPECT_TRUE(test::waitUntil([&] { return std::filesystem::exists(started); }));
    EXPECT_FALSE(std::filesystem::exists(terminalStarted));
    EXPECT_EQ(log.count("Calendar app not installed; clock click ignored."), 1u);
    Logger::setSink(nullptr);
}

} // namespace
} // namespace korvane
