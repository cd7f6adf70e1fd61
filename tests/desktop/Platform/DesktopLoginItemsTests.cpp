/*
 * Checks how the application and its watchdog are set to start at login, using real files: an
 * autostart desktop entry for the one, a systemd service and timer for the other. The fixture
 * gives each test a temporary folder and points the configuration, system-wide and runtime
 * locations into it, apart from the account's own. What is written is read back through
 * DesktopEntry or handed to the platform's own checking tools where they are installed.
 */
#include "Platform/DesktopEntry.hpp"
#include "Platform/DesktopLoginItems.hpp"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace korvane {
namespace {

class DesktopLoginItemsTest : public ::testing::Test {
protected:
    std::filesystem::path root() const { return dir.path().toStdString(); }
    // Only names the folders and creates none, so a test starts without any configuration folder
    // and registering has to make what it needs.
    DesktopLoginItems::Locations locations(const std::filesystem::path& application) const {
        return {root() / "config", {root() / "etc"}, root() / "runtime", application, root() / "bin"};
    }
    // findExecutable gives an empty string for a program that is not on the PATH.
    static bool has(const char* program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

    // Deleted with its contents when the fixture is destroyed, after each test.
    QTemporaryDir dir;
};

TEST_F(DesktopLoginItemsTest, theApplicationOpensAtLoginThroughAValidAutostartEntry) {
    // A path that needs quoting in an Exec line, and characters a shell would act on.
    const auto application = root() / "My Apps/korvane $HOME \"100%\"";
    DesktopLoginItems items(locations(application));
    EXPECT_EQ(items.mainAppStatus(), ServiceStatus::notRegistered);

    // For registering and unregistering, nullopt means success; any value is an error.
    ASSERT_EQ(items.registerMainApp(), std::nullopt);
    EXPECT_EQ(items.mainAppStatus(), ServiceStatus::enabled);
    EXPECT_EQ(items.autostartEntry(), root() / "config/autostart/com.korvane.app.desktop");
    const auto entry = DesktopEntry::load(items.autostartEntry());
    ASSERT_TRUE(entry);
    // One command of one word shows that the space, dollar sign, quotes and percent sign all
    // survive being written to Exec and read back.
    EXPECT_EQ(entry->commandLines({}), (std::vector<std::vector<std::string>>{{application.string()}}));
    if (has("desktop-file-validate")) {
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start("desktop-file-validate", {QString::fromStdString(items.autostartEntry().string())});
        ASSERT_TRUE(validate.waitForFinished());
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
        // Any output fails the test, even with exit status 0. The message of the check above reads
        // the output only if that check fails, so otherwise it is still unread here.
        EXPECT_TRUE(validate.readAll().isEmpty());
    }

    // With no system-wide entry present, unregistering deletes the user's file.
    ASSERT_EQ(items.unregisterMainApp(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(items.autostartEntry()));
    EXPECT_EQ(items.mainAppStatus(), ServiceStatus::notRegistered);

    // An entry of the same name for every user is hidden by the user's own, not left to start it.
    std::filesystem::create_directories(root() / "etc/autostart");
    std::ofstream(root() / "etc/autostart/com.korvane.app.desktop") << items.autostartText();
    ASSERT_EQ(items.registerMainApp(), std::nullopt);
    ASSERT_EQ(items.unregisterMainApp(), std::nullopt);
    EXPECT_EQ(items.mainAppStatus(), ServiceStatus::notRegistered);
    // This time the file stays after unregistering, marked hidden, and the status above counts
    // that as not registered.
    ASSERT_TRUE(DesktopEntry::load(items.autostartEntry()));
    EXPECT_TRUE(DesktopEntry::load(items.autostartEntry())->isHidden());

    // With an empty application path there is nothing to start, so registering must answer with an
    // error.
    EXPECT_NE(DesktopLoginItems(locations({})).registerMainApp(), std::nullopt);
}

TEST_F(DesktopLoginItemsTest, withoutAUserManagerTheWatchdogIsNotFoundAndNothingPretendsToChange) {
    DesktopLoginItems items(locations("/usr/bin/korvane"));
    // The runtime folder is not created in this test, so no user manager can be found there.
    EXPECT_EQ(items.agentStatus("com.korvane.watchdog.plist"), ServiceStatus::notFound);
    EXPECT_NE(items.unregisterAgent("com.korvane.watchdog.plist"), std::nullopt);
    EXPECT_NE(items.registerAgent("com.korvane.watchdog.plist"), std::nullopt);
    // A failed registration must not leave unit files behind.
    EXPECT_FALSE(std::filesystem::exists(root() / "config/systemd"));
    EXPECT_EQ(items.agentStatus("com.example.other.plist"), ServiceStatus::notFound);
}

TEST_F(DesktopLoginItemsTest, theWatchdogsUserUnitsVerify) {
    if (!has("systemd-analyze")) {
        GTEST_SKIP() << "systemd-analyze is missing";
    }
    DesktopLoginItems items(locations("/usr/bin/korvane"));
    const auto units = root() / "units";
    std::filesystem::create_directories(units);
    std::filesystem::create_directories(root() / "runtime");
    // The watchdog's real file is not installed here; any program that exists stands in for it.
    std::ofstream(units / "com.korvane.watchdog.service") << items.serviceText("/bin/true");
    // A timer starts the service of the same name unless told otherwise, so both files share a
    // name and a folder.
    std::ofstream(units / "com.korvane.watchdog.timer") << DesktopLoginItems::timerText();

    QProcess verify;
    // Begins with the current environment to keep the PATH, then turns the tool to the test's own
    // runtime and configuration folders.
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((root() / "runtime").string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((root() / "config").string()));
    verify.setProcessEnvironment(environment);
    verify.setProcessChannelMode(QProcess::MergedChannels);
    verify.start("systemd-analyze",
                 {"verify", "--user", QString::fromStdString((units / "com.korvane.watchdog.timer").string()),
                  QString::fromStdString((units / "com.korvane.watchdog.service").string())});
    // Allows 60 seconds, as waitForFinished otherwise gives up after 30.
    ASSERT_TRUE(verify.waitForFinished(60'000));
    // Only the exit status counts here; unlike with the desktop entry, output alone does not fail
    // the test.
    EXPECT_EQ(verify.exitCode(), 0) << verify.readAll().toStdString();
}

} // namespace
} // namespace korvane
