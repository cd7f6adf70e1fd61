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
#include <sys/resource.h>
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

// The quit path logs last; its line reaches standard error wherever no journal takes the log.
bool logsToStandardError() {
    std::error_code error;
    return !std::filesystem::is_socket("/run/systemd/journal/socket", error);
}

// Waits until korvane has finished starting, where its log says so (standard error), else until it
// catches the quit signals; the output read meanwhile is added to `output`.
bool waitUntilStarted(QProcess& korvane, std::string& output) {
    if (!waitUntilCatchesQuitSignals(korvane)) {
        return false;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    while (logsToStandardError() && output.find("Korvane boot complete.") == std::string::npos) {
        if (elapsed.hasExpired(60'000) || korvane.state() != QProcess::Running) {
            return false;
        }
        korvane.waitForReadyRead(1000);
        output += korvane.readAll().toStdString();
    }
    return true;
}

// The output of a second start of korvane in that home, once it ended; nullopt when it did not.
std::optional<std::string> startAgain(const QTemporaryDir& home, QProcess& second) {
    startKorvane(second, home);
    const bool finished = second.waitForFinished(60'000);
    std::string output = second.readAll().toStdString();
    stop(second);
    return finished ? std::optional(output) : std::nullopt;
}

// Starting korvane again is how the user gets back to Settings (and Quit) with the tray item
// hidden: the running instance shows its Settings window, and the second start ends at once.
TEST(KorvaneInstance, ASecondStartHasTheRunningInstanceShowItsSettings) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess first;
    startKorvane(first, home);
    ASSERT_TRUE(first.waitForStarted(60'000));
    std::string started;
    ASSERT_TRUE(waitUntilStarted(first, started)) << started;
    QProcess second;
    const auto output = startAgain(home, second);
    ASSERT_TRUE(output);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit) << *output;
    EXPECT_EQ(second.exitCode(), 0) << *output;
    EXPECT_NE(output->find("already running; it shows its Settings window"), std::string::npos) << *output;
    EXPECT_EQ(first.state(), QProcess::Running);
    stop(first);
}

// A runtime folder that others can write to could fake or block the lock: korvane refuses it and
// says why, rather than claiming another instance runs.
TEST(KorvaneInstance, ARuntimeFolderOthersCanWriteToIsRefusedWithTheReason) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::filesystem::path runtime = home.filePath("runtime").toStdString();
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::all);
    QProcess korvane;
    startKorvane(korvane, home);
    const bool finished = korvane.waitForFinished(60'000);
    const std::string output = korvane.readAll().toStdString();
    stop(korvane);
    ASSERT_TRUE(finished) << output;
    EXPECT_EQ(korvane.exitCode(), 1) << output;
    EXPECT_NE(output.find("korvane: cannot take the single-instance lock: " + runtime.string() +
                          " can be written by other users (mode 0777)."),
              std::string::npos)
        << output;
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

// Under a file size limit smaller than a record, saving it fails with "File too large" and is
// logged, instead of SIGXFSZ ending korvane. The record is saved at start, since its items share one
// id; a second start answered shows that start-up, and so the save, is done.
TEST(KorvaneInstance, OutlivesASaveLargerThanTheFileSizeLimit) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::filesystem::path docks = home.filePath("data/Korvane/docks").toStdString();
    std::filesystem::create_directories(docks);
    std::string items;
    for (int i = 0; i < 6; ++i) {
        items += std::string(i == 0 ? "" : ",") +
                 R"({"id": "11111111-1111-4111-8111-111111111111", "kind": {"stack": {"name": "Stack"}},)"
                 R"( "badgeCount": 0, "children": []})";
    }
    std::ofstream(docks / "6B29FC40-CA47-1067-B31D-00DD010662DA.json")
        << R"({"id": "6B29FC40-CA47-1067-B31D-00DD010662DA", "name": "Work",
               "frame": {"x": 0, "y": 0, "width": 400, "height": 72}, "items": [)"
        << items << "]}";
    QProcess korvane;
    korvane.setProcessEnvironment(korvane::test::korvaneEnvironment(home, "offscreen"));
    korvane.setProcessChannelMode(QProcess::MergedChannels);
    korvane.setChildProcessModifier([] {
        const rlimit limit{512, 512};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    korvane.start(KORVANE_EXECUTABLE, {});
    ASSERT_TRUE(korvane.waitForStarted(60'000)) << korvane.errorString().toStdString();
    std::string started;
    ASSERT_TRUE(waitUntilStarted(korvane, started)) << started;

    QProcess second;
    const auto answer = startAgain(home, second);
    ASSERT_TRUE(answer);
    EXPECT_EQ(second.exitCode(), 0) << *answer;
    ASSERT_EQ(korvane.state(), QProcess::Running) << "ended by signal " << korvane.exitCode();
    const auto output = quitBySignal(korvane, SIGTERM);
    ASSERT_TRUE(output) << "korvane did not end";
    EXPECT_EQ(korvane.exitStatus(), QProcess::NormalExit) << *output;
    if (logsToStandardError()) {
        // The file's name and the reason are private in the log.
        EXPECT_NE((started + *output).find("Failed to save <private>: <private>."), std::string::npos)
            << started << *output;
    }
}

} // namespace
