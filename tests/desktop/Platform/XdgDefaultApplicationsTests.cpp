#include "EventLoopWait.hpp"
#include "Platform/DesktopWorkspace.hpp"
#include "Platform/QtScheduler.hpp"
#include "Platform/XdgDefaultApplications.hpp"

#include <QTemporaryDir>
#include <algorithm>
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
    // The installed entries, as the entry reader finds them.
    DesktopEntryIndex index() const {
        return DesktopEntryIndex::load(
            {folders.dataHome / "applications", folders.dataDirs.front() / "applications"});
    }
    std::optional<std::string> handlerOf(const std::string& type, const DesktopEntryIndex& entries) const {
        const auto found = XdgDefaultApplications(folders, entries).handler(type);
        return found ? std::optional(found->identifier()) : std::nullopt;
    }
    std::optional<std::string> handlerOf(const std::string& type) const { return handlerOf(type, index()); }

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

// An ID is looked up whole in the index, with no file tried for it: one of tens of thousands of
// dashes, each of which could stand for a subfolder, costs no more than its length, and the
// longest an entry can have is found.
TEST(XdgDefaultApplications, passesOverAnIdTooLongForAnyEntryAndFindsTheLongestReal) {
    XdgFolders xdg;
    std::filesystem::path deepest;
    for (std::size_t level = 1; level < DesktopEntryIndex::maxDepth; ++level) {
        deepest /= std::string(255, 'a' + static_cast<char>(level));
    }
    deepest /= std::string(255 - 8, 'z') + ".desktop";
    std::string deepestId = deepest.generic_string();
    std::replace(deepestId.begin(), deepestId.end(), '/', '-');
    ASSERT_LE(deepestId.size(), XdgDefaultApplications::maxIdLength);
    xdg.entry(xdg.folders.dataHome, deepest.string(), "text/plain;");
    xdg.entry(xdg.folders.dataHome, "agenda.desktop", "text/plain;");
    const auto entries = xdg.index();
    std::filesystem::remove_all(xdg.folders.dataHome / "applications");

    xdg.write(xdg.folders.configHome / "mimeapps.list",
              "[Default Applications]\ntext/calendar=" + std::string(60000, '-') +
                  ".desktop;agenda.desktop\n" + scheme + "=" + std::string(60000, '-') + ".desktop;" +
                  deepestId + "\n");
    EXPECT_EQ(xdg.handlerOf("text/calendar", entries), "agenda");
    EXPECT_EQ(xdg.handlerOf(scheme, entries), std::string(255 - 8, 'z'));
}

// A click reads the lists and nothing else: the entries come from the index the reader keeps, so
// a tree far past an applications folder's size is walked only to the reader's bounds, once.
TEST(XdgDefaultApplications, takesTheInstalledEntriesFromTheIndexWithoutWalkingTheFolders) {
    XdgFolders xdg;
    std::filesystem::path deep = "d";
    for (std::size_t level = 1; level < DesktopEntryIndex::maxDepth; ++level) {
        deep /= "d";
    }
    xdg.entry(xdg.folders.dataHome, (deep / "deep.desktop").string(), scheme + std::string(";"));
    xdg.entry(xdg.folders.dataDirs.front(), "viewer.desktop", "text/calendar;");
    const auto entries = xdg.index();
    EXPECT_EQ(xdg.handlerOf(scheme, entries), std::nullopt) << "past the walk's depth";

    std::filesystem::remove_all(xdg.folders.dataHome / "applications");
    std::filesystem::remove_all(xdg.folders.dataDirs.front() / "applications");
    EXPECT_EQ(xdg.handlerOf("text/calendar", entries), "viewer");
    xdg.write(xdg.folders.configHome / "mimeapps.list",
              "[Removed Associations]\ntext/calendar=viewer.desktop\n");
    EXPECT_EQ(xdg.handlerOf("text/calendar", entries), std::nullopt);
}

// A list is read only from its first maxListBytes, and the line the bound cuts is left out whole.
TEST(XdgDefaultApplications, readsAListOnlyToItsBound) {
    XdgFolders xdg;
    for (const char* id : {"early.desktop", "cut.desktop", "late.desktop"}) {
        xdg.entry(xdg.folders.dataHome, id, "text/plain;");
    }
    std::string list = "[Default Applications]\nx-scheme-handler/early=early.desktop\n";
    const std::string filler = "x-scheme-handler/other=" + std::string(100, 'o') + ".desktop\n";
    while (list.size() + filler.size() < XdgDefaultApplications::maxListBytes) {
        list += filler;
    }
    list += "x-scheme-handler/cut=cut.desktop;" + std::string(200, 'c') + ".desktop\n";
    ASSERT_GT(list.size(), XdgDefaultApplications::maxListBytes);
    for (int i = 0; i < 300000; ++i) {
        list += "x-scheme-handler/late=missing" + std::to_string(i) + ".desktop;late.desktop\n";
    }
    xdg.write(xdg.folders.configHome / "mimeapps.list", list);

    EXPECT_EQ(xdg.handlerOf("x-scheme-handler/early"), "early");
    EXPECT_EQ(xdg.handlerOf("x-scheme-handler/cut"), std::nullopt);
    EXPECT_EQ(xdg.handlerOf("x-scheme-handler/late"), std::nullopt);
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
    const auto entries = DesktopEntryIndex::load(DesktopEntryIndex::standardFolders());
    DesktopImages images(scheduler);
    DesktopWorkspace workspace(scheduler, entries, images);
    EXPECT_TRUE(workspace.openUrl(Url::fileUrl(document)));
    EXPECT_TRUE(test::waitUntil([&] { return std::filesystem::exists(copy); }));

    EXPECT_FALSE(workspace.openUrl(*Url::parse("korvane-nothing://x")));
    EXPECT_FALSE(workspace.openUrl(Url::fileUrl(xdg.root() / "missing.txt")));
}

} // namespace
} // namespace korvane
