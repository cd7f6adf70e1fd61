/*
 * Starts the korvane executable twice on one temporary home and checks, through xdotool, that the
 * second process ends by itself while the first one brings up its Settings window. The fixture
 * holds the home and both processes, so both starts see the same onboarding state and dock record.
 * The test writes these before the first start and waits for a visible window before the second,
 * so that the second start meets an instance that is already up.
 */
#include "EventLoopWait.hpp"
#include "KorvaneEnvironment.hpp"
#include "Screenshots.hpp"
#include "TestClient.hpp"
#include "X11Test.hpp"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sstream>
#include <string>
#include <vector>

namespace korvane {
namespace {

// The viewable windows of `process` whose title matches `title` (a regular expression; "" matches
// any), as xdotool finds them: windows meeting every condition.
std::vector<std::string> viewableWindows(qint64 process, const std::string& title) {
    // xdotool prints window ids separated by newlines, so reading by whitespace gives one id at a
    // time; when nothing matches, the result is an empty vector.
    std::istringstream found(test::runCommand(
        {"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(process), "--name", title}));
    std::vector<std::string> windows;
    for (std::string window; found >> window;) {
        windows.push_back(window);
    }
    return windows;
}

class KorvaneSecondStartTest : public test::X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
        ASSERT_TRUE(home_.isValid());
    }

    void TearDown() override {
        // Both processes are ended and waited for here, while home_ still exists: the fixture's
        // members are destroyed only after TearDown.
        for (QProcess* korvane : {&second_, &first_}) {
            if (korvane->state() != QProcess::NotRunning) {
                korvane->kill();
                korvane->waitForFinished();
            }
        }
    }

    // One dock, whose window shows once start-up is done.
    bool addDock() {
        const QString docks = home_.filePath("data/Korvane/docks");
        QFile record(docks + "/6B29FC40-CA47-1067-B31D-00DD010662DA.json");
        const QByteArray text = R"({"id": "6B29FC40-CA47-1067-B31D-00DD010662DA", "name": "Work",
            "frame": {"x": 0, "y": 0, "width": 400, "height": 72}})";
        // The order counts: the folder must exist before the file can be opened, and a short write
        // is a failure too. The record is flushed and closed as it goes out of scope, before the
        // test starts korvane.
        return QDir().mkpath(docks) && record.open(QIODevice::WriteOnly) && record.write(text) == text.size();
    }

    void start(QProcess& korvane) {
        korvane.setProcessEnvironment(test::korvaneEnvironment(home_, "xcb"));
        // Merged, so that readAll also returns what korvane writes to standard error.
        korvane.setProcessChannelMode(QProcess::MergedChannels);
        korvane.start(KORVANE_EXECUTABLE, {});
    }

    QTemporaryDir home_;
    QProcess first_;
    QProcess second_;
};

// With the tray item hidden, starting korvane again is the way back to Settings: the running
// instance shows its Settings window in front, and the second start ends without a shell of its own.
TEST_F(KorvaneSecondStartTest, aSecondStartWithTheTrayItemHiddenShowsTheRunningInstancesSettings) {
    ASSERT_TRUE(test::completeOnboarding(home_, "<key>showMenuBarIcon</key><false/>"));
    ASSERT_TRUE(addDock());
    start(first_);
    ASSERT_TRUE(first_.waitForStarted(60'000));
    ASSERT_TRUE(test::waitUntil([&] { return !viewableWindows(first_.processId(), "").empty(); },
                                std::chrono::seconds(60)))
        << "the dock never showed: " << first_.readAll().toStdString();
    // Settings must not show yet, or finding it later would say nothing about the second start.
    EXPECT_TRUE(viewableWindows(first_.processId(), "Settings").empty());

    start(second_);
    ASSERT_TRUE(second_.waitForFinished(60'000))
        << "first " << (first_.state() == QProcess::Running ? "runs" : "ended") << ":\n"
        << first_.readAll().toStdString() << "second:\n"
        << second_.readAll().toStdString();
    // Reading empties the buffer, so the output is kept once for the checks below. The messages
    // above read it only when their assertion fails.
    const std::string said = second_.readAll().toStdString();
    EXPECT_EQ(second_.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(second_.exitCode(), 0) << said;
    EXPECT_NE(said.find("already running; it shows its Settings window"), std::string::npos) << said;

    // Declared outside the lambda so that the failure message can print the ids found by the last
    // poll.
    std::vector<std::string> settings;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            settings = viewableWindows(first_.processId(), "^Zarvel Settings$");
            const std::string active = test::runCommand({"xdotool", "getactivewindow"});
            // The output's closing newline is cut off before comparing: "123\n" becomes "123".
            // Without a newline, find gives npos and substr keeps the whole text.
            return settings.size() == 1 && settings[0] == active.substr(0, active.find('\n'));
        },
        std::chrono::seconds(60)))
        << "Settings shown: " << ::testing::PrintToString(settings)
        << ", active: " << test::runCommand({"xdotool", "getactivewindow"});
    test::screenshotOfScreen(home_.path(), "second-start-settings.png");
    EXPECT_EQ(first_.state(), QProcess::Running);
}

} // namespace
} // namespace korvane
