/*
 * Checks how a window is matched to a desktop entry, from the facts about the window and its
 * process and an index of entries. The fixture writes real entry files into a temporary folder and
 * loads the index from them; matchApplication then gives the entry's id together with the kind of
 * evidence that decided. Tests of the index cover hidden and malformed entries and the bounds of
 * the folder walk. The last test reads process facts from a made-up proc tree, so it depends on no
 * running process.
 */
#include "Platform/ApplicationMatcher.hpp"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace korvane {
namespace {

using Source = ApplicationIdentity::Source;

// A folder of desktop entries, as $XDG_DATA_DIRS/applications holds them.
class ApplicationMatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        write("org.gnome.Editor", "Name=Editor\nExec=gnome-editor %U\n");
        write("org.example.Launched", "Name=Launched\nExec=launched\n");
        write("firefox_firefox", "Name=Firefox\nExec=/snap/bin/firefox %u\n");
        write("org.example.Flat", "Name=Flat\nExec=/usr/bin/flatpak run org.example.Flat\n");
        write("terminal-emulator", "Name=Terminal\nExec=termulator\nStartupWMClass=Termulator\n");
        write("gimp", "Name=GIMP\nExec=gimp-2.10 %U\n");
        write("toolbox", "Name=Toolbox\nExec=env LANG=C python3 -u /opt/tools/toolbox.py\n");
        write("kde/konsole", "Name=Konsole\nExec=konsole\n");
        write("broken", "Name=Broken\n");
        write("removed", "Name=Removed\nExec=removed\nHidden=true\n");
        // Loaded last, when all ten files are on disk. Two of them, "broken" without an Exec line
        // and "removed" with Hidden=true, must not count, which leaves the eight that the first
        // test expects.
        index = DesktopEntryIndex::load({folder()});
    }
    std::filesystem::path folder() const { return root.path().toStdString(); }
    // A slash in the id makes a subfolder: "kde/konsole" becomes kde/konsole.desktop, which the
    // index lists as "kde-konsole". The body follows the group header and the type, so it holds
    // only the further keys.
    void write(const std::string& id, const std::string& body) const {
        const auto file = folder() / (id + ".desktop");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "[Desktop Entry]\nType=Application\n" << body;
    }

    QTemporaryDir root;
    DesktopEntryIndex index;
};

TEST_F(ApplicationMatcherTest, indexSkipsMalformedAndHiddenEntriesAndNamesSubfolderIds) {
    EXPECT_EQ(index.size(), 8U);
    EXPECT_EQ(index.byId("broken"), nullptr);
    EXPECT_EQ(index.byId("removed"), nullptr);
    ASSERT_NE(index.byId("kde-konsole"), nullptr);
    EXPECT_EQ(index.byId("kde-konsole")->entry.name(), "Konsole");
}

// A tree far wider or deeper than an applications folder is walked only to the walk's bounds.
TEST_F(ApplicationMatcherTest, theWalkStopsAtItsBounds) {
    QTemporaryDir wide;
    for (std::size_t i = 0; i < DesktopEntryIndex::maxFoldersPerFolder + 20; ++i) {
        const std::filesystem::path folder = wide.filePath(QString("f%1").arg(i)).toStdString();
        std::filesystem::create_directory(folder);
        std::ofstream(folder / "app.desktop") << "[Desktop Entry]\nType=Application\nExec=app\n";
    }
    const auto wideIndex = DesktopEntryIndex::load({wide.path().toStdString()});
    EXPECT_EQ(wideIndex.folders().size(), DesktopEntryIndex::maxFoldersPerFolder);
    // The top folder uses up one of the allowed folders and has no entry of its own, so one entry
    // fewer than the bound is found.
    EXPECT_EQ(wideIndex.size(), DesktopEntryIndex::maxFoldersPerFolder - 1);

    QTemporaryDir deep;
    std::filesystem::path folder = deep.path().toStdString();
    // Each round goes one folder deeper and puts one entry there, so "level6" lies below seven
    // folders and "level7" below eight. The ids checked at the end fit a bound of 8: levels 0 to 6
    // are found, 7 entries in all, and level 7 is not.
    for (std::size_t depth = 0; depth <= DesktopEntryIndex::maxDepth; ++depth) {
        folder /= "d";
        std::filesystem::create_directory(folder);
        std::ofstream(folder / ("level" + std::to_string(depth) + ".desktop"))
            << "[Desktop Entry]\nType=Application\nExec=app\n";
    }
    const auto deepIndex = DesktopEntryIndex::load({deep.path().toStdString()});
    EXPECT_EQ(deepIndex.size(), DesktopEntryIndex::maxDepth - 1);
    EXPECT_EQ(deepIndex.byId("d-d-d-d-d-d-d-d-level7"), nullptr);
    EXPECT_NE(deepIndex.byId("d-d-d-d-d-d-d-level6"), nullptr);
}

TEST_F(ApplicationMatcherTest, findsEachWindowsEntryByTheStrongestEvidenceFirst) {
    struct Case {
        const char* what;
        WindowFacts window;
        ProcessFacts process;
        Source source;
        const char* entryId;
    };
    // The window's id and process id are the same in all cases, as only the names are meant to
    // decide.
    const auto window = [](std::string instance, std::string className, std::string applicationId = {}) {
        WindowFacts facts;
        facts.id = 7;
        facts.pid = 42;
        facts.instanceName = std::move(instance);
        facts.className = std::move(className);
        facts.applicationId = std::move(applicationId);
        return facts;
    };
    const auto process = [](std::filesystem::path executable, std::vector<std::string> commandLine = {}) {
        ProcessFacts facts;
        facts.executable = std::move(executable);
        facts.commandLine = std::move(commandLine);
        return facts;
    };
    ProcessFacts launched = process("/usr/bin/launched");
    // This file lies in the indexed folder, so the launcher's evidence leads to an entry of the
    // index. The test further down covers a file outside it.
    launched.launchedDesktopFile = folder() / "org.example.Launched.desktop";
    ProcessFacts snap = process("/snap/firefox/123/usr/lib/firefox/firefox");
    snap.sandboxApplicationId = "firefox_firefox";
    ProcessFacts flatpak = process("/app/bin/flat");
    flatpak.sandboxApplicationId = "org.example.Flat";
    ProcessFacts launcherOverClass = launched;

    // Several cases offer rival evidence on purpose. The application id wins over the launcher,
    // and the launcher over a class that is another entry's StartupWMClass. "Termulator" and
    // "Gimp" would match by their executables too, yet the class decides. For "toolbox", the
    // script must be found behind both "env LANG=C python3 -u" in the entry and the interpreter in
    // the command line, since the class "Toolbox.py" is no entry's id.
    const std::vector<Case> cases{
        {"application id", window("editor", "Editor", "org.gnome.Editor"), process("/usr/bin/gnome-editor"),
         Source::applicationId, "org.gnome.Editor"},
        {"application id over the launcher", window("x", "X", "org.gnome.Editor"), launched,
         Source::applicationId, "org.gnome.Editor"},
        {"launcher environment", window("launched", "Launched"), launched, Source::launcher,
         "org.example.Launched"},
        {"launcher over the window class", window("termulator", "Termulator"), launcherOverClass,
         Source::launcher, "org.example.Launched"},
        {"snap", window("Navigator", "firefox"), snap, Source::sandbox, "firefox_firefox"},
        {"flatpak", window("flat", "Flat"), flatpak, Source::sandbox, "org.example.Flat"},
        {"StartupWMClass", window("termulator", "Termulator"), process("/usr/bin/termulator"),
         Source::startupWMClass, "terminal-emulator"},
        {"lower-cased class as the id", window("gimp-2.10", "Gimp"), process("/usr/bin/gimp-2.10"),
         Source::desktopFileId, "gimp"},
        {"executable", window("editor", "SomethingElse"), process("/usr/bin/gnome-editor"),
         Source::executable, "org.gnome.Editor"},
        {"script behind an interpreter", window("toolbox.py", "Toolbox.py"),
         process("/usr/bin/python3.11", {"python3", "-u", "/opt/tools/toolbox.py"}), Source::executable,
         "toolbox"},
        {"nothing matches", window("xclock", "XClock"), process("/usr/bin/xclock"), Source::windowClass, ""},
    };
    for (const auto& c : cases) {
        const ApplicationIdentity identity = matchApplication(c.window, c.process, index);
        EXPECT_EQ(identity.source, c.source) << c.what;
        EXPECT_EQ(identity.entryId, c.entryId) << c.what;
    }
}

TEST_F(ApplicationMatcherTest, withoutAnEntryTheWindowClassGroupsAndTheExecutableIsTheBundle) {
    WindowFacts clock;
    clock.id = 9;
    clock.className = "XClock";
    ProcessFacts process;
    process.executable = "/usr/bin/xclock";
    const auto identity = matchApplication(clock, process, index);
    // The prefix marks a key made from the window class, as there is no entry to take an id from.
    EXPECT_EQ(identity.key, "class:XClock");
    EXPECT_EQ(identity.name, "XClock");
    EXPECT_FALSE(identity.hasEntry());
    EXPECT_EQ(identity.executable, "/usr/bin/xclock");

    // A launcher file outside the index counts once it has been read.
    write("../elsewhere", "Name=Elsewhere\nExec=elsewhere\n");
    // The file was written next to the indexed folder, so the index does not have it. Naming its
    // path is not enough: the match still falls back to the window class until readLauncherEntry
    // has been called on the facts.
    process.launchedDesktopFile = folder().parent_path() / "elsewhere.desktop";
    EXPECT_EQ(matchApplication(clock, process, index).source, Source::windowClass) << "not read yet";
    process.readLauncherEntry();
    const auto launched = matchApplication(clock, process, index);
    EXPECT_EQ(launched.source, Source::launcher);
    EXPECT_EQ(launched.entryId, "elsewhere");
    // It lies outside the temporary folder, which therefore does not remove it.
    std::filesystem::remove(process.launchedDesktopFile);
}

TEST(ProcessFacts, readsTheLauncherRecordOnlyForTheProcessItStarted) {
    QTemporaryDir proc;
    const std::filesystem::path root = proc.path().toStdString();
    // Lays out one process as the proc file system does: a folder named by its id, with the
    // environment, the security label and the command line in files.
    const auto writeProcess = [&](int pid, const std::string& environment, const std::string& label) {
        const auto folder = root / std::to_string(pid);
        std::filesystem::create_directories(folder / "attr");
        std::ofstream(folder / "environ") << environment;
        std::ofstream(folder / "attr" / "current") << label;
        // The length is given because the text contains zero bytes, at which a plain C string
        // would end: 6 + 1 + 5 + 1 = 13.
        std::ofstream(folder / "cmdline") << std::string("editor\0--new\0", 13);
    };
    using namespace std::string_literals;
    writeProcess(10,
                 "A=1\0GIO_LAUNCHED_DESKTOP_FILE=/apps/editor.desktop\0GIO_LAUNCHED_DESKTOP_FILE_PID=10\0"s,
                 "snap.firefox.firefox (enforce)\n");
    // Process 11 carries the same record as process 10, and the id in it is still 10. As that
    // differs from its own, the desktop file must be ignored.
    writeProcess(11, "GIO_LAUNCHED_DESKTOP_FILE=/apps/editor.desktop\0GIO_LAUNCHED_DESKTOP_FILE_PID=10\0"s,
                 "unconfined\n");

    const auto started = ProcessFacts::read(10, root);
    EXPECT_EQ(started.launchedDesktopFile, "/apps/editor.desktop");
    // The label "snap.firefox.firefox (enforce)" becomes the id "firefox_firefox", the form in
    // which the snap's desktop entry is named.
    EXPECT_EQ(started.sandboxApplicationId, "firefox_firefox");
    EXPECT_EQ(started.commandLine, (std::vector<std::string>{"editor", "--new"}));
    const auto child = ProcessFacts::read(11, root);
    EXPECT_TRUE(child.launchedDesktopFile.empty()) << "a child inherits the variable, not the entry";
    EXPECT_TRUE(child.sandboxApplicationId.empty());
    // Process id 0 has no folder here and gives empty facts.
    EXPECT_EQ(ProcessFacts::read(0, root), ProcessFacts{});
}

} // namespace
} // namespace korvane
