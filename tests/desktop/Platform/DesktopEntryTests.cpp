/*
 * Feeds short desktop entry texts to DesktopEntry and checks which are accepted, which name a
 * locale selects and which command lines a set of documents gives. Most tests parse a string
 * together with a made-up path, because the identifier is taken from the file's name; the size
 * bound needs a real file and goes through load. commandLines answers with one list of words per
 * process to start, or with nullopt if the documents cannot be passed.
 */
#include "Platform/DesktopEntry.hpp"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace korvane {
namespace {

using CommandLines = std::vector<std::vector<std::string>>;

// Name and icon are fixed so that the cases below can expect known words for %c and %i.
std::optional<DesktopEntry> entryWithExec(const std::string& exec) {
    return DesktopEntry::parse("[Desktop Entry]\nType=Application\nName=Editor\nIcon=editor\nExec=" + exec +
                                   "\n",
                               "/usr/share/applications/org.example.Editor.desktop");
}

TEST(DesktopEntry, ReadsOnlyApplicationsWithACommandLine) {
    // Spaces around the equals sign are dropped, Name[de] is passed over for the C locale, and the
    // Exec of the action group does not replace the entry's own.
    const auto entry =
        DesktopEntry::parse("# comment\n[Desktop Entry]\nName[de]=Bearbeiter\nName = Editor\n"
                            "Type=Application\nExec=editor\nTerminal=true\n[Desktop Action new]\n"
                            "Exec=other\n",
                            "/apps/org.example.Editor.desktop", "C");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->identifier(), "org.example.Editor");
    EXPECT_EQ(entry->name(), "Editor");
    EXPECT_TRUE(entry->runsInTerminal());
    EXPECT_EQ(entry->commandLines({}), (CommandLines{{"editor"}}));

    // Each text fails on one point: the wrong type, no Exec, no main group, and a quote that is
    // never closed.
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nType=Link\nExec=x\n", "/a.desktop"));
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nType=Application\n", "/a.desktop"));
    EXPECT_FALSE(DesktopEntry::parse("[Other]\nType=Application\nExec=x\n", "/a.desktop"));
    EXPECT_FALSE(entryWithExec(R"(editor "unterminated)"));
}

// A file far larger than any entry costs no more than the entry's own part: nothing past the bound
// is read, and a line the bound cuts is left out rather than read half.
TEST(DesktopEntry, AFileIsReadOnlyUpToTheBound) {
    QTemporaryDir folder;
    const std::filesystem::path path = folder.filePath("large.desktop").toStdString();
    std::string text = "[Desktop Entry]\nType=Application\nName=Large\nExec=large\n";
    // A padding line has 10 bytes, so the loop stops somewhere from 8 bytes before the bound to 1
    // byte past it. The Icon line has 22 bytes and can therefore never fit whole.
    while (text.size() < DesktopEntry::maxBytes - 8) {
        text += "# padding\n";
    }
    text += "Icon=cut-at-the-bound\nStartupWMClass=Beyond\n";
    text.append(DesktopEntry::maxBytes, '#');
    std::ofstream(path) << text;

    const auto entry = DesktopEntry::load(path);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name(), "Large");
    EXPECT_EQ(entry->icon(), "");
    EXPECT_EQ(entry->startupWMClass(), "");
}

TEST(DesktopEntry, TheNameIsTheBestMatchForTheUsersLanguage) {
    // de_DE.UTF-8 loses its encoding, finds no Name[de_DE] and falls back to Name[de], while
    // de_AT.UTF-8 finds a name of its own. A modifier such as @latin takes part in the match.
    const std::string text = "[Desktop Entry]\nType=Application\nExec=x\nName=Editor\nName[de]=Bearbeiter\n"
                             "Name[de_AT]=Editierer\nName[sr@latin]=Urednik\nName[pt_BR@x]=Editor BR\n"
                             "[Desktop Action new]\nName[fr]=Nouveau\n";
    const struct {
        const char* locale;
        const char* name;
    } cases[] = {
        {"", "Editor"},
        {"C", "Editor"},
        {"de", "Bearbeiter"},
        {"de_DE.UTF-8", "Bearbeiter"},
        {"de_AT.UTF-8", "Editierer"},
        {"sr_RS.UTF-8@latin", "Urednik"},
        {"pt_BR.UTF-8@x", "Editor BR"},
        {"fr_FR.UTF-8", "Editor"}, // another group's keys do not count
    };
    for (const auto& c : cases) {
        const auto entry = DesktopEntry::parse(text, "/apps/e.desktop", c.locale);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name(), c.name) << c.locale;
    }
}

TEST(DesktopEntry, DocumentsBecomeWholeArgumentsAsTheCommandLineAsks) {
    const Url spaced = Url::fileUrl("/home/me/My Notes.txt");
    const Url other = Url::fileUrl("/home/me/b.txt");
    const Url web = *Url::parse("https://example.com/a");
    struct Case {
        std::string exec;
        std::vector<Url> urls;
        std::optional<CommandLines> expected;
    };
    // %F puts both files into one command, while %f takes a single file, so two documents start
    // two commands and none still starts one. A web address has no path for %F, and a line without
    // a field code has no place for a document. In the later cases %i becomes two words, %% a
    // single percent sign, \s a space that separates words, and %d vanishes.
    const Case cases[] = {
        {"editor %F", {spaced, other}, CommandLines{{"editor", "/home/me/My Notes.txt", "/home/me/b.txt"}}},
        {"editor %f",
         {spaced, other},
         CommandLines{{"editor", "/home/me/My Notes.txt"}, {"editor", "/home/me/b.txt"}}},
        {"editor %f", {}, CommandLines{{"editor"}}},
        {"editor %U",
         {spaced, web},
         CommandLines{{"editor", "file:///home/me/My%20Notes.txt", "https://example.com/a"}}},
        {"editor %F", {web}, std::nullopt},
        {"editor", {spaced}, std::nullopt},
        {"editor --file=%f %i %c %%",
         {other},
         CommandLines{{"editor", "--file=/home/me/b.txt", "--icon", "editor", "Editor", "%"}}},
        {R"("/opt/my editor/run" "a \"quoted\" \$HOME" ; %F)",
         {other},
         CommandLines{{"/opt/my editor/run", R"(a "quoted" $HOME)", ";", "/home/me/b.txt"}}},
        {R"(editor\sone %d %F)", {}, CommandLines{{"editor", "one"}}},
    };
    for (const auto& c : cases) {
        const auto entry = entryWithExec(c.exec);
        ASSERT_TRUE(entry) << c.exec;
        EXPECT_EQ(entry->commandLines(c.urls), c.expected) << c.exec;
    }
}

} // namespace
} // namespace korvane
