#include "EventLoopWait.hpp"
#include "HeldFileSystem.hpp"
#include "KorvaneEnvironment.hpp"
#include "TestClient.hpp"
#include "X11Test.hpp"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

namespace korvane {
namespace {

using test::HeldFileSystem;
using test::waitUntil;

constexpr const char* heldEntryText = "[Desktop Entry]\nType=Application\nName=Held\nExec=xclock\n";

// A korvane started in a home of its own, beside a desktop entry on a file system whose reads are
// held: one that stops answering (a network share gone away, a user-space file system hung).
class KorvaneHeldEntryTest : public test::X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        ASSERT_NO_FATAL_FAILURE(requirePrograms({"xdotool"}));
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(test::completeOnboarding(home_));
        const QString docks = home_.filePath("data/Korvane/docks");
        QFile record(docks + "/6B29FC40-CA47-1067-B31D-00DD010662DA.json");
        const QByteArray text = R"({"id": "6B29FC40-CA47-1067-B31D-00DD010662DA", "name": "Work",
            "frame": {"x": 0, "y": 0, "width": 400, "height": 72}})";
        ASSERT_TRUE(QDir().mkpath(docks) && record.open(QIODevice::WriteOnly) &&
                    record.write(text) == text.size());
        std::filesystem::create_directories(applications());
    }

    void TearDown() override {
        for (QProcess* korvane : {&third_, &second_, &first_}) {
            if (korvane->state() != QProcess::NotRunning) {
                korvane->kill();
                korvane->waitForFinished();
            }
        }
    }

    std::filesystem::path applications() const { return home_.filePath("data/applications").toStdString(); }

    // Puts the held file system's entry into the user's applications folder.
    void installHeldEntry(const HeldFileSystem& held) const {
        std::filesystem::create_symlink(held.file("org.example.Held.desktop"),
                                        applications() / "org.example.Held.desktop");
    }

    void start(QProcess& korvane) {
        korvane.setProcessEnvironment(test::korvaneEnvironment(home_, "xcb"));
        korvane.setProcessChannelMode(QProcess::MergedChannels);
        korvane.start(KORVANE_EXECUTABLE, {});
    }

    // xdotool takes a process id of 0 for any process: a korvane that ended shows nothing.
    static bool showsADock(const QProcess& korvane) {
        return korvane.state() == QProcess::Running &&
               !test::runCommand({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                  std::to_string(korvane.processId()), "--name", ""})
                    .empty();
    }

    // Starts `korvane` and waits until its dock shows: start-up is done.
    void startUntilADockShows(QProcess& korvane) {
        start(korvane);
        ASSERT_TRUE(korvane.waitForStarted(60'000));
        ASSERT_TRUE(waitUntil([&] { return showsADock(korvane); }, std::chrono::seconds(60)))
            << "korvane did not finish starting: " << korvane.readAll().toStdString();
    }

    QTemporaryDir home_;
    QProcess first_;
    QProcess second_;
    QProcess third_;
};

class KorvaneHeldEntryWhenTest : public KorvaneHeldEntryTest, public ::testing::WithParamInterface<bool> {};

// Whether the entry is read at start-up or appears while korvane runs, its held read holds neither
// the start, nor the loop (a second start is answered), nor the quit, and the next start begins.
TEST_P(KorvaneHeldEntryWhenTest, aHeldEntryHoldsNeitherTheStartNorTheLoopNorTheQuit) {
    const bool beforeStart = GetParam();
    HeldFileSystem held(home_.filePath("held").toStdString(), heldEntryText);
    ASSERT_TRUE(held.mount()) << held.problem();
    if (beforeStart) {
        installHeldEntry(held);
    }
    ASSERT_NO_FATAL_FAILURE(startUntilADockShows(first_));
    if (!beforeStart) {
        installHeldEntry(held);
    }
    ASSERT_TRUE(waitUntil([&] { return held.holdsARead(); }, std::chrono::seconds(60)))
        << "korvane never read the entry";

    start(second_);
    ASSERT_TRUE(second_.waitForFinished(60'000));
    const std::string said = second_.readAll().toStdString();
    EXPECT_EQ(second_.exitCode(), 0) << said;
    EXPECT_NE(said.find("already running; it shows its Settings window"), std::string::npos) << said;

    first_.terminate();
    EXPECT_TRUE(first_.waitForFinished(60'000)) << "korvane did not end while a read of an entry was held";
    ASSERT_NO_FATAL_FAILURE(startUntilADockShows(third_));
}

INSTANTIATE_TEST_SUITE_P(, KorvaneHeldEntryWhenTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "presentAtStart" : "appearingWhileRunning";
                         });

// A file system that does not answer an interrupted read keeps the reading thread in the kernel,
// and the process with it, until the read is answered: korvane has already let go of its lock and
// its windows, so the next start begins all the same.
TEST_F(KorvaneHeldEntryTest, aQuitHeldInTheKernelByAReadStillLetsTheNextStartBegin) {
    HeldFileSystem held(home_.filePath("held").toStdString(), heldEntryText, {"--ignore-interrupts"});
    ASSERT_TRUE(held.mount()) << held.problem();
    ASSERT_NO_FATAL_FAILURE(startUntilADockShows(first_));
    installHeldEntry(held);
    ASSERT_TRUE(waitUntil([&] { return held.holdsARead(); }, std::chrono::seconds(60)))
        << "korvane never read the entry";

    first_.terminate();
    ASSERT_TRUE(waitUntil([&] { return !showsADock(first_); }, std::chrono::seconds(60)))
        << "the dock stayed after the quit";
    ASSERT_NO_FATAL_FAILURE(startUntilADockShows(second_));

    held.release();
    EXPECT_TRUE(first_.waitForFinished(60'000)) << "the first korvane did not end once its read was answered";
}

} // namespace
} // namespace korvane
