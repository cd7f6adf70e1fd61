/*
 * Tests opening applications and reading names, identifiers and icons from desktop entry files
 * that the tests write into a temporary folder. Completions and readings come on a later turn of
 * the event loop, so a test asks, lets the loop run with waitUntil and then looks at the result.
 * Until an entry's first reading comes, its name is taken from the file's name, and after a change
 * on disk the last reading stands until the new one replaces it.
 */
#include "ArrivedImages.hpp"
#include "EventLoopWait.hpp"
#include "Platform/DesktopWorkspace.hpp"
#include "Platform/QtScheduler.hpp"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace korvane {
namespace {

using test::waitUntil;

// The completion of one openApplication call: nullopt until it runs.
std::optional<std::optional<std::string>> open(DesktopWorkspace& workspace, const Url& url) {
    // The inner optional is the error: nullopt inside a value means the application was opened, a
    // text says why it was not.
    std::optional<std::optional<std::string>> outcome;
    workspace.openApplication(url, OpenConfiguration{true},
                              [&](std::optional<std::string> error) { outcome = error; });
    EXPECT_FALSE(outcome.has_value()) << "the completion runs on a later turn of the loop";
    waitUntil([&] { return outcome.has_value(); });
    return outcome;
}

// A workspace of its own, with a fresh folder for the files a test writes.
class DesktopWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    // The order matters: images_ takes the scheduler, and workspace_ takes the scheduler, the
    // entries and the images. Members are built from top to bottom and destroyed in reverse, so
    // each outlives those that use it.
    QtScheduler scheduler_;
    DesktopEntryIndex entries_;
    DesktopImages images_{scheduler_};
    DesktopWorkspace workspace_{scheduler_, entries_, images_};
    QTemporaryDir folder_;
};

TEST_F(DesktopWorkspaceTest, startsAnExecutableAndRefusesAnythingElse) {
    const std::filesystem::path plainFile = folder_.filePath("notes.txt").toStdString();
    std::ofstream(plainFile) << "text";

    // The program "true" is looked up on the search path, as its folder differs between systems;
    // it exits at once and leaves nothing running.
    const auto started = open(workspace_, Url::fileUrl(QStandardPaths::findExecutable("true").toStdString()));
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(*started, std::nullopt);

    // In turn a web address, a file without permission to execute, a folder and a path where
    // nothing exists.
    const std::vector<Url> unopenable{
        *Url::parse("https://korvane.app/"),
        Url::fileUrl(plainFile),
        Url::fileUrl(folder_.path().toStdString(), true),
        Url::fileUrl(folder_.filePath("missing").toStdString()),
    };
    for (const auto& url : unopenable) {
        const auto outcome = open(workspace_, url);
        ASSERT_TRUE(outcome.has_value()) << url.absoluteString();
        EXPECT_TRUE(outcome->has_value()) << url.absoluteString();
    }
}

// Names are read away from the loop, kept between layouts of a dock, and follow an entry rewritten
// on disk; each reading that comes is announced, as a change of the entries.
TEST_F(DesktopWorkspaceTest, anApplicationsNameFollowsItsDesktopEntry) {
    int announced = 0;
    const auto observer =
        workspace_.addObserver(WorkspaceNotification::didChangeApplicationEntries,
                               [&](const std::optional<RunningApplication>&) { ++announced; });
    const std::filesystem::path entry = folder_.filePath("editor.desktop").toStdString();
    const Url url = Url::fileUrl(entry);
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n";
    EXPECT_EQ(workspace_.applicationName(url), "editor") << "not read yet: the file's name stands in";
    // The condition asks for the name again on each pass, while waiting lets the loop deliver the
    // reading asked for before.
    ASSERT_TRUE(waitUntil([&] { return workspace_.applicationName(url) == "Editor"; }));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(workspace_.applicationName(url), "Editor");

    const auto written = std::filesystem::last_write_time(entry);
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Writer\nExec=true\n";
    // Two writes close together can get the same modification time on a coarse clock, so the time
    // is moved one second on to make the change visible.
    std::filesystem::last_write_time(entry, written + std::chrono::seconds(1));
    EXPECT_EQ(workspace_.applicationName(url), "Editor") << "the last reading, until the new one comes";
    ASSERT_TRUE(waitUntil([&] { return workspace_.applicationName(url) == "Writer"; }));

    std::filesystem::remove(entry);
    ASSERT_TRUE(waitUntil([&] { return workspace_.applicationName(url) == "editor"; }));
    // One for each reading that brought something new: Editor, then Writer, then the entry being
    // gone, after which the file's name stands in again.
    EXPECT_EQ(announced, 3);
}

TEST_F(DesktopWorkspaceTest, desktopEntriesAreApplicationsWithAnIdentifier) {
    const std::filesystem::path path = folder_.filePath("org.example.True.desktop").toStdString();
    // %F stands for a list of local files, which decides below what this application can be given
    // to open.
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=True\nExec=true %F\n";
    const std::filesystem::path terminal = folder_.filePath("org.example.Shell.desktop").toStdString();
    std::ofstream(terminal) << "[Desktop Entry]\nType=Application\nName=Shell\nExec=sh\nTerminal=true\n";

    ASSERT_TRUE(waitUntil([&] { return workspace_.bundleIdentifier(Url::fileUrl(path)).has_value(); }));
    EXPECT_EQ(workspace_.bundleIdentifier(Url::fileUrl(path)), "org.example.True");
    // Applications are named by their entries, not their files.
    EXPECT_EQ(workspace_.applicationName(Url::fileUrl(path)), "True");
    EXPECT_EQ(workspace_.applicationName(Url::fileUrl("/usr/bin/true")), "true");
    EXPECT_EQ(workspace_.applicationName(Url::fileUrl("/opt/Viewer.app", true)), "Viewer")
        << "a folder's address ends in a slash";
    EXPECT_EQ(workspace_.bundleIdentifier(Url::fileUrl("/usr/bin/true")), std::nullopt);
    const auto icon = [&](const std::filesystem::path& file) {
        return test::whenArrived(images_, [&] { return workspace_.iconForFile(file); });
    };
    EXPECT_FALSE(icon(path).isEmpty());
    EXPECT_FALSE(icon(folder_.filePath("missing.txt").toStdString()).isEmpty());
    const std::filesystem::path broken = folder_.filePath("org.example.Broken.desktop").toStdString();
    std::ofstream(broken) << "[Desktop Entry]\nType=Application\nName=Broken\nExec=true\nIcon="
                          << folder_.filePath("gone.png").toStdString() << "\n";
    EXPECT_FALSE(icon(broken).isEmpty()) << "an icon file that is gone gives the generic icon";

    const auto outcome = [&](const Url& application, const std::vector<Url>& documents) {
        std::optional<std::optional<std::string>> result;
        workspace_.openUrls(documents, application, {},
                            [&](std::optional<std::string> error) { result = error; });
        waitUntil([&] { return result.has_value(); });
        // A completion that never came becomes a text of its own, so that it cannot pass for
        // nullopt, which means success.
        return result.value_or("no completion");
    };
    EXPECT_EQ(outcome(Url::fileUrl(path), {Url::fileUrl(path)}), std::nullopt);
    // An entry with %F takes files only, so a web address is refused; the next one is refused
    // because it asks for a terminal.
    EXPECT_NE(outcome(Url::fileUrl(path), {*Url::parse("https://example.com")}), std::nullopt);
    EXPECT_NE(outcome(Url::fileUrl(terminal), {}), std::nullopt);
}

} // namespace
} // namespace korvane
