#include "EventLoopWait.hpp"
#include "Platform/DesktopWorkspace.hpp"
#include "Platform/QtScheduler.hpp"
#include "Platform/XdgDefaultApplications.hpp"

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// A user's and a system's XDG folders in a temporary folder, with entries and lists written in.
class XdgFolders {
public:
    XdgFolders() {
        folders.configHome = root() / "config";
        folders.configDirs = {root() / "etc"};
        folders.dataHome = root() / "data";
        folders.dataDirs = {root() / "usr"};
        folders.desktops = {"testdesk"};
    }
    std::filesystem::path root() const { return dir.path().toStdString(); }

    void write(const std::filesystem::path& file, const std::string& text) const {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    void entry(const std::filesystem::path& folder, const std::string& id, const std::string& mimeTypes,
               const std::string& extra = {}) const {
        write(folder / "applications" / id, "[Desktop Entry]\nType=Application\nName=" + id +
                                                "\nExec=/bin/true %u\nMimeType=" + mimeTypes + "\n" + extra);
    }
    std::optional<std::string> handlerOf(const std::string& type) const {
        const auto found = XdgDefaultApplications(folders).handler(type);
        return found ? std::optional(found->identifier()) : std::nullopt;
    }

    QTemporaryDir dir;
    XdgDefaultApplications::Folders folders;
};

constexpr const char* scheme = "x-scheme-handler/korvanetest";

TEST(XdgDefaultApplications, findsTheHandlerInTheOrderTheDesktopDecides) {
    XdgFolders xdg;
    const auto user = xdg.folders.dataHome;
    const auto system = xdg.folders.dataDirs.front();
    // Nothing takes the type yet.
    EXPECT_EQ(xdg.handlerOf(scheme), std::nullopt);

    // An entry that names the type takes it; one in the user's folder hides the system's.
    xdg.entry(system, "sys.desktop", std::string(scheme) + ";");
    EXPECT_EQ(xdg.handlerOf(scheme), "sys");
    xdg.entry(user, "sys.desktop", "text/plain;", "Hidden=true\n");
    EXPECT_EQ(xdg.handlerOf(scheme), std::nullopt);

    // Added associations, unless removed by a list of the same or a more important place.
    xdg.entry(system, "added.desktop", "text/plain;");
    xdg.entry(system, "default.desktop", "text/plain;");
    xdg.write(system / "applications/mimeapps.list",
              "[Added Associations]\n" + std::string(scheme) + "=added.desktop;\n");
    EXPECT_EQ(xdg.handlerOf(scheme), "added");
    xdg.write(xdg.folders.configHome / "mimeapps.list",
              "[Removed Associations]\n" + std::string(scheme) + "=added.desktop;\n");
    EXPECT_EQ(xdg.handlerOf(scheme), std::nullopt);

    // A default wins; one that is not installed is passed over; the desktop's own list comes first.
    xdg.write(xdg.folders.configHome / "mimeapps.list",
              "[Default Applications]\n" + std::string(scheme) + "=missing.desktop;default.desktop\n");
    EXPECT_EQ(xdg.handlerOf(scheme), "default");
    xdg.entry(user, "vendor/desk.desktop", "text/plain;");
    xdg.write(xdg.folders.configHome / "testdesk-mimeapps.list",
              "[Default Applications]\n" + std::string(scheme) + "=vendor-desk.desktop\n");
    EXPECT_EQ(xdg.handlerOf(scheme), "desk");
}

TEST(XdgDefaultApplications, opensAFileWithItsHandlerWithoutAShellAndRefusesWhatNothingOpens) {
    XdgFolders xdg;
    const auto document = xdg.root() / "notes; rm -rf x.txt";
    xdg.write(document, "hello\n");
    const auto copy = xdg.root() / "opened.txt";
    xdg.write(xdg.folders.dataHome / "applications/copier.desktop",
              "[Desktop Entry]\nType=Application\nName=Copier\nExec=cp %f " + copy.string() +
                  "\nMimeType=text/plain;\n");
    ::setenv("XDG_CONFIG_HOME", xdg.folders.configHome.c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", xdg.folders.configDirs.front().c_str(), 1);
    ::setenv("XDG_DATA_HOME", xdg.folders.dataHome.c_str(), 1);
    // The system's folder stays on the path for its MIME database.
    ::setenv("XDG_DATA_DIRS", (xdg.folders.dataDirs.front().string() + ":/usr/share").c_str(), 1);

    QtScheduler scheduler;
    DesktopWorkspace workspace(scheduler);
    EXPECT_TRUE(workspace.openUrl(Url::fileUrl(document)));
    EXPECT_TRUE(test::waitUntil([&] { return std::filesystem::exists(copy); }));

    EXPECT_FALSE(workspace.openUrl(*Url::parse("korvane-nothing://x")));
    EXPECT_FALSE(workspace.openUrl(Url::fileUrl(xdg.root() / "missing.txt")));
}

} // namespace
} // namespace korvane
