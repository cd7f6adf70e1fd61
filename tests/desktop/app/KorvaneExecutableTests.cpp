#include "KorvaneEnvironment.hpp"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// Whether the process has handlers for SIGTERM, SIGINT and SIGHUP ("SigCgt" in /proc/<pid>/status):
// from then on a signal quits it through its own path.
bool catchesQuitSignals(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            const auto bit = [](int signal) { return 1ULL << (signal - 1); };
            return (caught & bit(SIGTERM)) != 0 && (caught & bit(SIGINT)) != 0 && (caught & bit(SIGHUP)) != 0;
        }
    }
    return false;
}

bool waitUntilCatchesQuitSignals(const QProcess& process) {
    QElapsedTimer elapsed;
    elapsed.start();
    // Generous, for a loaded machine or a sanitizer build; the wait ends as soon as it is ready.
    while (!elapsed.hasExpired(60'000)) {
        if (process.state() != QProcess::Running) {
            return false;
        }
        if (catchesQuitSignals(process.processId())) {
            return true;
        }
        QThread::msleep(10);
    }
    return false;
}

// Starts korvane offscreen with its own home, XDG folders and runtime folder (so parallel runs
// don't share the single-instance lock).
void startKorvane(QProcess& korvane, const QTemporaryDir& home) {
    korvane.setProcessEnvironment(korvane::test::korvaneEnvironment(home, "offscreen"));
    korvane.setProcessChannelMode(QProcess::MergedChannels);
    korvane.start(KORVANE_EXECUTABLE, {});
}

void stop(QProcess& korvane) {
    if (korvane.state() != QProcess::NotRunning) {
        korvane.kill();
        korvane.waitForFinished();
    }
}

TEST(KorvaneInstance, ASecondInstanceGivesWayToTheRunningOne) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess first;
    startKorvane(first, home);
    ASSERT_TRUE(first.waitForStarted(60'000));
    ASSERT_TRUE(waitUntilCatchesQuitSignals(first)) << first.readAll().toStdString();
    QProcess second;
    startKorvane(second, home);
    const bool finished = second.waitForFinished(60'000);
    const std::string output = second.readAll().toStdString();
    stop(second);
    stop(first);
    ASSERT_TRUE(finished);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_NE(output.find("another instance is already running"), std::string::npos) << output;
}

// Without a display korvane says why and exits with status 1, instead of Qt aborting.
TEST(KorvaneInstance, WithoutAnXDisplayExitsWithAClearMessage) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    struct Case {
        const char* display; // nullptr: not set
        const char* expected;
    };
    for (const Case& c : {Case{nullptr, "korvane needs an X display"},
                          Case{":4711", "korvane cannot open the X display \":4711\""}}) {
        QProcess korvane;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        if (c.display != nullptr) {
            environment.insert("DISPLAY", c.display);
        }
        environment.insert("HOME", home.path());
        environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        korvane.setProcessEnvironment(environment);
        korvane.setProcessChannelMode(QProcess::MergedChannels);
        korvane.start(KORVANE_EXECUTABLE, {});
        const bool finished = korvane.waitForFinished(60'000);
        const std::string output = korvane.readAll().toStdString();
        stop(korvane);
        ASSERT_TRUE(finished) << output;
        EXPECT_EQ(korvane.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(korvane.exitCode(), 1) << output;
        EXPECT_NE(output.find(c.expected), std::string::npos) << output;
    }
}

// Sends `signal` once korvane is ready and waits for it to end; the output read, or nullopt when it
// did not end.
std::optional<std::string> quitBySignal(QProcess& korvane, int signal) {
    ::kill(static_cast<pid_t>(korvane.processId()), signal);
    const bool finished = korvane.waitForFinished(60'000);
    const std::string output = korvane.readAll().toStdString();
    if (!finished) {
        stop(korvane);
        return std::nullopt;
    }
    return output;
}

// The quit path logs last; its line reaches standard error wherever no journal takes the log.
bool logsToStandardError() {
    std::error_code error;
    return !std::filesystem::is_socket("/run/systemd/journal/socket", error);
}

class KorvaneExecutable : public ::testing::TestWithParam<int> {};

TEST_P(KorvaneExecutable, quitsCleanlyOnTheSignal) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess korvane;
    startKorvane(korvane, home);
    ASSERT_TRUE(korvane.waitForStarted(60'000)) << korvane.errorString().toStdString();
    ASSERT_TRUE(waitUntilCatchesQuitSignals(korvane)) << korvane.readAll().toStdString();

    const auto output = quitBySignal(korvane, GetParam());

    ASSERT_TRUE(output) << "korvane did not end";
    EXPECT_EQ(korvane.exitStatus(), QProcess::NormalExit) << *output;
    EXPECT_EQ(korvane.exitCode(), 0) << *output;
    if (logsToStandardError()) {
        EXPECT_NE(output->find("Korvane terminating."), std::string::npos) << *output;
    }
}

INSTANTIATE_TEST_SUITE_P(QuitSignals, KorvaneExecutable, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return "SIG" + std::string(sigabbrev_np(info.param)); });

// Korvane's standard error is a pipe nobody reads any more (its terminal was closed): the lines
// logged are lost, korvane is not.
TEST(KorvaneInstance, OutlivesTheReaderOfItsStandardError) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess korvane;
    korvane.setProcessEnvironment(korvane::test::korvaneEnvironment(home, "offscreen"));
    korvane.setChildProcessModifier([] {
        int ends[2];
        if (::pipe(ends) == 0) {
            ::dup2(ends[1], STDERR_FILENO);
            ::close(ends[1]);
            ::close(ends[0]);
        }
    });
    korvane.start(KORVANE_EXECUTABLE, {});
    ASSERT_TRUE(korvane.waitForStarted(60'000)) << korvane.errorString().toStdString();
    ASSERT_TRUE(waitUntilCatchesQuitSignals(korvane)) << "korvane ended while logging its start";

    // The quit logs too, so korvane must live through it to end by its own exit.
    const auto output = quitBySignal(korvane, SIGTERM);

    ASSERT_TRUE(output) << "korvane did not end";
    EXPECT_EQ(korvane.exitStatus(), QProcess::NormalExit) << "ended by signal " << korvane.exitCode();
    EXPECT_EQ(korvane.exitCode(), 0);
}

} // namespace
