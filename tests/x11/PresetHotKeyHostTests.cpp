#include "EventLoopWait.hpp"
#include "KorvaneEnvironment.hpp"
#include "TestClient.hpp"
#include "X11Test.hpp"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <iostream>
#include <string>

namespace korvane {
namespace {

class PresetHotKeyHostTest : public test::X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool", "xterm"}));
        ASSERT_TRUE(home_.isValid());
    }

    void TearDown() override {
        for (QProcess* process : {&xterm_, &korvane_}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    bool writePreset(const char* id, const char* name, std::uint32_t modifiers, std::uint32_t keyCode) {
        const QString presets = home_.filePath("data/Korvane/presets");
        QFile record(presets + "/" + id + ".json");
        const QByteArray text = QString(R"({"id": "%1", "schemaVersion": 1, "name": "%2", "icon": "moon",
            "hotkeyModifiers": %3, "hotkeyKeyCode": %4, "dockConfigurationIDs": [], "appsToLaunch": [],
            "appsToQuit": [], "createdAt": "2024-01-01T00:00:00Z", "modifiedAt": "2024-01-01T00:00:00Z"})")
                                    .arg(id, name)
                                    .arg(modifiers)
                                    .arg(keyCode)
                                    .toUtf8();
        return QDir().mkpath(presets) && record.open(QIODevice::WriteOnly) &&
               record.write(text) == text.size();
    }

    // Korvane, its debug lines on standard error (where no journal runs) or in the journal.
    void startKorvane() {
        ASSERT_TRUE(test::completeOnboarding(home_));
        QProcessEnvironment environment = test::korvaneEnvironment(home_, "xcb");
        environment.insert("KORVANE_DEBUG", "1");
        korvane_.setProcessEnvironment(environment);
        test::forwardLog(korvane_, log_);
        korvane_.start(KORVANE_EXECUTABLE, {});
        ASSERT_TRUE(korvane_.waitForStarted(60'000));
    }

    bool logged(const std::string& message) {
        std::string log = log_;
        if (QFile::exists("/run/systemd/journal/socket")) {
            log += test::runCommand(
                {"journalctl", "--output=cat", "_PID=" + std::to_string(korvane_.processId())});
        }
        return log.find(message) != std::string::npos;
    }

    QTemporaryDir home_;
    QProcess korvane_;
    QProcess xterm_;
    std::string log_;
};

// A crafted preset whose mask holds none of command, shift, option and control would have its
// letter grabbed bare on the root window, so that no application receives it any more. Its hot key
// is refused instead, and typing reaches the application in front whole.
TEST_F(PresetHotKeyHostTest, aPresetHotKeyWithoutAModifierKeyTakesNoLetterFromOtherApplications) {
    constexpr std::uint32_t keyS = 1;
    constexpr std::uint32_t keyE = 14;
    constexpr std::uint32_t keyK = 40;
    ASSERT_TRUE(writePreset("6B29FC40-CA47-1067-B31D-00DD010662D1", "Caps Lock", 0x400, keyS));
    ASSERT_TRUE(writePreset("6B29FC40-CA47-1067-B31D-00DD010662D2", "Unknown bit", 0x20000, keyE));
    ASSERT_TRUE(writePreset("6B29FC40-CA47-1067-B31D-00DD010662D3", "Control Shift", 0x1200, keyK));
    ASSERT_NO_FATAL_FAILURE(startKorvane());
    // The three are bound in one pass: after this line korvane takes no further key.
    ASSERT_TRUE(
        test::waitUntil([&] { return logged("Hotkeys rebound for 3 presets."); }, std::chrono::seconds(60)));
    EXPECT_TRUE(logged("Failed to register hotkey (keyCode: 1, modifiers: 1024): OSStatus -50."));
    EXPECT_TRUE(logged("Failed to register hotkey (keyCode: 14, modifiers: 131072): OSStatus -50."));

    // An xterm that keeps the first line typed into it.
    const QString typed = home_.filePath("typed");
    xterm_.start("xterm",
                 {"-title", "typing", "-geometry", "60x5+100+100", "-e", "sh", "-c",
                  R"(IFS= read -r line; printf %s "$line" > "$1.part"; mv "$1.part" "$1")", "sh", typed});
    ASSERT_TRUE(xterm_.waitForStarted());
    std::string window;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const std::string found =
                test::runCommand({"xdotool", "search", "--onlyvisible", "--name", "^typing$"});
            window = found.substr(0, found.find('\n'));
            const std::string active = test::runCommand({"xdotool", "getactivewindow"});
            return !window.empty() && active.substr(0, active.find('\n')) == window;
        },
        std::chrono::seconds(60)))
        << "the xterm never became the active window";

    // Typed as a user types, through the server, where a grab would take its letter.
    ASSERT_EQ(QProcess::execute("xdotool", {"type", "--delay", "20", "hello world sees"}), 0);
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "Return"}), 0);
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(typed); }, std::chrono::seconds(60)))
        << "the xterm never read a line";
    QFile line(typed);
    ASSERT_TRUE(line.open(QIODevice::ReadOnly));
    EXPECT_EQ(line.readAll().toStdString(), "hello world sees");
    EXPECT_EQ(korvane_.state(), QProcess::Running);
}

} // namespace
} // namespace korvane
