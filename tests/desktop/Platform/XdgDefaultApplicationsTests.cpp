#include "EventLoopWait.hpp"
#include "Foundation/FileIO.hpp"
#include "HeldFileSystem.hpp"
#include "Platform/DesktopWorkspace.hpp"
#include "Platform/MimeappsLists.hpp"
#include "Platform/QtScheduler.hpp"
#include "Platform/XdgDefaultApplications.hpp"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
    // The lists as they are on disk now, each read to its bound.
    std::vector<MimeappsList> lists() const {
        std::vector<MimeappsList> lists;
        for (const auto& file : folders.lists()) {
            std::string text;
            try {
                text = readFileStart(file, MimeappsList::maxBytes + 1);
            } catch (const FileError&) {
            }
            lists.push_back(MimeappsList::parse(std::move(text)));
        }
        return lists;
    }
    std::optional<std::string> handlerOf(const std::string& type, const DesktopEntryIndex& entries) const {
        return handlerIn(lists(), type, entries);
    }
    std::optional<std::string> handlerOf(const std::string& type) const { return handlerOf(type, index()); }
    static std::optional<std::string> handlerIn(const std::vector<MimeappsList>& lists,
                                                const std::string& type, const DesktopEntryIndex& entries) {
        const auto found = XdgDefaultApplications(lists, entries).handler(type);
        return found ? std::optional(found->identifier()) : std::nullopt;
    }

    QTemporaryDir dir;
    MimeappsLists::Folders folders;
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

// A click walks no folder: the entries come from the index the reader keeps, so a tree far past an
// applications folder's size is walked only to the reader's bounds, once.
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

// A list is kept only from its first maxBytes, and the line the bound cuts is left out whole.
TEST(XdgDefaultApplications, readsAListOnlyToItsBound) {
    XdgFolders xdg;
    for (const char* id : {"early.desktop", "cut.desktop", "late.desktop"}) {
        xdg.entry(xdg.folders.dataHome, id, "text/plain;");
    }
    std::string list = "[Default Applications]\nx-scheme-handler/early=early.desktop\n";
    const std::string filler = "x-scheme-handler/other=" + std::string(100, 'o') + ".desktop\n";
    while (list.size() + filler.size() < MimeappsList::maxBytes) {
        list += filler;
    }
    list += "x-scheme-handler/cut=cut.desktop;" + std::string(200, 'c') + ".desktop\n";
    ASSERT_GT(list.size(), MimeappsList::maxBytes);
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
    const auto link = xdg.root() / "linked";
    xdg.write(xdg.folders.dataHome / "applications/linker.desktop",
              "[Desktop Entry]\nType=Application\nName=Linker\nExec=ln -s %f " + link.string() +
                  "\nMimeType=application/octet-stream;\n");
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

    // A file whose file system never answers is opened by its name's handler without being opened,
    // and a FIFO named as a document is none.
    test::HeldFileSystem held(xdg.root() / "held", "BEGIN:VCALENDAR\n",
                              {"--hold-opens", "--give-up-after", "20"});
    ASSERT_TRUE(held.mount()) << held.problem();
    EXPECT_TRUE(workspace.openUrl(Url::fileUrl(held.file("report"))));
    EXPECT_TRUE(test::waitUntil([&] { return std::filesystem::is_symlink(link); }));
    ASSERT_EQ(::mkfifo((xdg.root() / "pipe.txt").c_str(), 0600), 0);
    EXPECT_FALSE(workspace.openUrl(Url::fileUrl(xdg.root() / "pipe.txt")));
    EXPECT_FALSE(held.holdsARead());
}

// A file's type comes from its name and what a stat says, never from its contents: a dropped FIFO
// or file on a file system that never answers is typed at once, and a desktop entry is one by its
// name alone.
TEST(XdgDefaultApplications, typesAFileByItsNameAndWhatItIsWithoutOpeningIt) {
    XdgFolders xdg;
    test::HeldFileSystem held(xdg.root() / "held", "[Desktop Entry]\nType=Application\nExec=true\n",
                              {"--hold-opens", "--give-up-after", "20"});
    ASSERT_TRUE(held.mount()) << held.problem();
    xdg.write(xdg.root() / "notes.txt", "hello\n");
    xdg.write(xdg.root() / "Viewer", "[Desktop Entry]\nType=Application\nExec=true\n");
    std::filesystem::create_directory(xdg.root() / "folder");
    ASSERT_EQ(::mkfifo((xdg.root() / "pipe.txt").c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::filesystem::path file;
        std::optional<std::string> type;
    };
    const Case cases[] = {
        {"a document", xdg.root() / "notes.txt", "text/plain"},
        {"a folder", xdg.root() / "folder", "inode/directory"},
        {"a FIFO named as a document", xdg.root() / "pipe.txt", "inode/fifo"},
        {"a held desktop entry", held.file("app.desktop"), Workspace::applicationContentType},
        {"a held file of no known name", held.file("report"), "application/octet-stream"},
        {"a desktop entry of no known name", xdg.root() / "Viewer", "application/octet-stream"},
        {"nothing", xdg.root() / "missing.txt", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto types = XdgDefaultApplications::mimeTypes(Url::fileUrl(c.file));
        EXPECT_EQ(types.empty() ? std::nullopt : std::optional(types.front()), c.type) << c.what;
    }
    EXPECT_FALSE(held.holdsARead());
}

// The lists are read on a worker and kept: until the first reading has come a lookup knows the
// installed entries' own types alone, and from then on it reads nothing, so neither a list on a
// file system that never answers nor a FIFO named as a list holds it. A list written in place, or
// replaced, is followed once the change has settled, also while its folder never settles.
TEST(MimeappsLists, areReadAwayFromTheLoopKeptAndFollowed) {
    XdgFolders xdg;
    const auto system = xdg.folders.dataDirs.front();
    xdg.entry(system, "viewer.desktop", "text/calendar;");
    xdg.entry(system, "agenda.desktop", "text/plain;");
    xdg.entry(system, "planner.desktop", "text/plain;");
    const auto entries = xdg.index();
    const auto list = xdg.folders.configHome / "mimeapps.list";
    xdg.write(list, "[Default Applications]\ntext/calendar=agenda.desktop\n");
    xdg.folders.configDirs = {xdg.root() / "held"};
    test::HeldFileSystem held(xdg.folders.configDirs.front(),
                              "[Default Applications]\ntext/calendar=planner.desktop\n");
    ASSERT_TRUE(held.mount()) << held.problem();

    QtScheduler loop;
    MimeappsLists lists(xdg.folders, std::make_shared<OutsideFileReader>(KORVANE_IMAGE_READER), loop);
    const auto handler = [&] { return XdgFolders::handlerIn(lists.lists(), "text/calendar", entries); };
    EXPECT_EQ(handler(), "viewer") << "nothing read yet";
    ASSERT_TRUE(test::waitUntil([&] { return handler() != "viewer"; }));
    EXPECT_EQ(handler(), "agenda") << "the held lists left out";
    EXPECT_TRUE(held.holdsARead());

    std::ofstream(list) << "[Default Applications]\ntext/calendar=planner.desktop\n";
    ASSERT_TRUE(test::waitUntil([&] { return handler() == "planner"; }));

    std::filesystem::remove(list);
    ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
    EXPECT_EQ(handler(), "planner") << "as last read";
    ASSERT_TRUE(test::waitUntil([&] { return handler() == "viewer"; }));

    // Another program writes beside the list without pause: the list is still read again.
    const auto written = xdg.folders.configHome / "mimeapps.list.new";
    xdg.write(written, "[Default Applications]\ntext/calendar=agenda.desktop\n");
    std::filesystem::rename(written, list);
    const auto busy = xdg.folders.configHome / "busy";
    EXPECT_TRUE(test::waitUntil([&] {
        xdg.write(busy, "");
        std::filesystem::remove(busy);
        return handler() == "agenda";
    }));
}

} // namespace
} // namespace korvane
