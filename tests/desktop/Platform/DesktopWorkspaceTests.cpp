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
    std::optional<std::optional<std::string>> outcome;
    workspace.openApplication(url, OpenConfiguration{true},
                              [&](std::optional<std::string> error) { outcome = error; });
    EXPECT_FALSE(outcome.has_value()) << "the completion runs on a later turn of the loop";
    waitUntil([&] { return outcome.has_value(); });
    return outcome;
}

TEST(DesktopWorkspace, startsAnExecutableAndRefusesAnythingElse) {
    QtScheduler scheduler;
    DesktopWorkspace workspace(scheduler);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path plainFile = folder.filePath("notes.txt").toStdString();
    std::ofstream(plainFile) << "text";

    const auto started = open(workspace, Url::fileUrl(QStandardPaths::findExecutable("true").toStdString()));
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(*started, std::nullopt);

    const std::vector<Url> unopenable{
        *Url::parse("https://korvane.app/"),
        Url::fileUrl(plainFile),
        Url::fileUrl(folder.path().toStdString(), true),
        Url::fileUrl(folder.filePath("missing").toStdString()),
    };
    for (const auto& url : unopenable) {
        const auto outcome = open(workspace, url);
        ASSERT_TRUE(outcome.has_value()) << url.absoluteString();
        EXPECT_TRUE(outcome->has_value()) << url.absoluteString();
    }
}

// Names are kept between layouts of a dock, and follow an entry rewritten on disk.
TEST(DesktopWorkspace, anApplicationsNameFollowsItsDesktopEntry) {
    QtScheduler scheduler;
    DesktopWorkspace workspace(scheduler);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path entry = folder.filePath("editor.desktop").toStdString();
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n";
    EXPECT_EQ(workspace.applicationName(Url::fileUrl(entry)), "Editor");
    EXPECT_EQ(workspace.applicationName(Url::fileUrl(entry)), "Editor");

    const auto written = std::filesystem::last_write_time(entry);
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Writer\nExec=true\n";
    std::filesystem::last_write_time(entry, written + std::chrono::seconds(1));
    EXPECT_EQ(workspace.applicationName(Url::fileUrl(entry)), "Writer");

    std::filesystem::remove(entry);
    EXPECT_EQ(workspace.applicationName(Url::fileUrl(entry)), "editor");
}

} // namespace
} // namespace korvane
