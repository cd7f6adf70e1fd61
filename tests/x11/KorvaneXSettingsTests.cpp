#include "EventLoopWait.hpp"
#include "KorvaneEnvironment.hpp"
#include "TestClient.hpp"
#include "X11Test.hpp"
#include "XSettingsManagerStandIn.hpp"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

namespace korvane {
namespace {

using test::waitUntil;

// Whether another client of the display gets its answers, within a bound far past what a loaded
// machine needs.
bool displayAnswers() {
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
    return waitUntil([&] { return xprop.state() == QProcess::NotRunning; }, std::chrono::seconds(30)) &&
           xprop.exitCode() == 0;
}

// Korvane started while a settings manager runs: Qt then watches that manager too.
class KorvaneXSettingsTest : public test::X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xprop"}));
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(manager_.start());
        ASSERT_TRUE(test::completeOnboarding(home_));
        korvane_.setProcessEnvironment(test::korvaneEnvironment(home_, "xcb"));
        test::forwardLog(korvane_, log_);
    }

    void TearDown() override {
        if (korvane_.state() != QProcess::NotRunning) {
            korvane_.kill();
            korvane_.waitForFinished();
        }
    }

    void startKorvane() {
        korvane_.start(KORVANE_EXECUTABLE, {});
        ASSERT_TRUE(korvane_.waitForStarted(60'000));
        ASSERT_TRUE(waitUntil([&] { return logged("Korvane boot complete."); }, std::chrono::seconds(60)));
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
    test::XSettingsManagerStandIn manager_;
    QProcess korvane_;
    std::string log_;
};

// Qt's own reader loops for good on settings of another type, holding the whole server grabbed:
// korvane keeps such a change from it, and says what is wrong with the settings.
TEST_F(KorvaneXSettingsTest, settingsOfTheWrongTypeLeaveTheDisplayAnsweringAndAreLoggedAsSuch) {
    ASSERT_NO_FATAL_FAILURE(startKorvane());
    EXPECT_TRUE(manager_.order("wrong-type Adwaita-dark", std::chrono::seconds(30)));
    EXPECT_TRUE(waitUntil(
        [&] {
            return logged("The desktop's settings manager published its settings as type STRING, not "
                          "_XSETTINGS_SETTINGS; Korvane ignores them.");
        },
        std::chrono::seconds(60)));
    EXPECT_TRUE(displayAnswers()) << "the display is held";
    EXPECT_TRUE(manager_.order("theme Adwaita-dark", std::chrono::seconds(30)))
        << "the manager cannot mend its settings";
    EXPECT_TRUE(displayAnswers());
    EXPECT_FALSE(logged("goes past its bound"));
    EXPECT_EQ(korvane_.state(), QProcess::Running);
}

// Settings of the wrong type already there at start would have Qt's reader loop as it connects,
// before any code of korvane's runs: korvane does not start then, and says why.
TEST_F(KorvaneXSettingsTest, korvaneRefusesToStartOverSettingsOfTheWrongType) {
    ASSERT_TRUE(manager_.order("wrong-type Adwaita-dark"));
    korvane_.start(KORVANE_EXECUTABLE, {});
    ASSERT_TRUE(waitUntil([&] { return korvane_.state() == QProcess::NotRunning; }, std::chrono::seconds(60)))
        << "korvane started";
    EXPECT_EQ(korvane_.exitCode(), 1);
    EXPECT_TRUE(logged("korvane cannot start while the desktop's settings manager publishes its settings as "
                       "type STRING, not _XSETTINGS_SETTINGS"))
        << log_;
    EXPECT_TRUE(displayAnswers()) << "the display is held";
}

} // namespace
} // namespace korvane
