#include "Foundation/FileIO.hpp"
#include "Foundation/Logger.hpp"
#include "Platform/IconThemeIndex.hpp"

#include <QIcon>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace korvane {
namespace {

namespace fs = std::filesystem;

class RecordingLogSink : public LogSink {
public:
    void write(const LogRecord& record) override { records.push_back(record); }
    std::vector<LogRecord> records;
};

// Icon themes of the test's own in a temporary folder, read through a reader that counts its calls.
class IconThemeIndexTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    fs::path root() const { return folder_.path().toStdString(); }
    fs::path icons() const { return root() / "icons"; }

    // The user's theme `theme` in the test's theme folder, then its unthemed folder.
    IconThemeSettings settings(const std::string& theme) const {
        return {theme, "", {icons()}, {root() / "pixmaps"}};
    }
    IconThemeIndex::IndexReader reader() {
        return [this](const fs::path& path, std::size_t maxBytes) -> std::optional<std::string> {
            ++reads_;
            largestRead_ = std::max(largestRead_, maxBytes);
            try {
                return readFileStart(path, maxBytes);
            } catch (const FileError&) {
                return std::nullopt;
            }
        };
    }

    // `theme`'s index under `where` (the test's theme folder by default): the themes it inherits,
    // the folders it lists and their groups.
    void writeIndex(const std::string& theme, const std::string& inherits,
                    const std::vector<std::string>& directories, const std::string& groups,
                    const fs::path& where = {}) {
        const fs::path folder = (where.empty() ? icons() : where) / theme;
        fs::create_directories(folder);
        std::ofstream index(folder / "index.theme");
        index << "[Icon Theme]\nName=" << theme << "\nInherits=" << inherits << "\nDirectories=";
        for (const auto& directory : directories) {
            index << directory << ',';
        }
        index << "\n" << groups;
    }
    // The same with folders of fixed sizes, each of the size its name starts with ("48x48/apps"
    // holds 48 pixels).
    void writeTheme(const std::string& theme, const std::string& inherits,
                    const std::vector<std::string>& directories, const fs::path& where = {}) {
        writeIndex(theme, inherits, directories, fixedSizes(directories), where);
    }
    static std::string fixedSizes(const std::vector<std::string>& directories) {
        std::string groups;
        for (const auto& directory : directories) {
            groups += "[" + directory + "]\nSize=" + std::to_string(std::atoi(directory.c_str())) +
                      "\nType=Fixed\n";
        }
        return groups;
    }

    // An empty file at `path` under the test's folder: the index goes by names alone.
    void touch(const fs::path& path) {
        fs::create_directories((root() / path).parent_path());
        std::ofstream(root() / path);
    }

    // Where the icon found lies in the test's folder.
    std::optional<std::string> relative(const std::optional<fs::path>& found) const {
        return found ? std::optional(found->lexically_relative(root()).generic_string()) : std::nullopt;
    }

    QTemporaryDir folder_;
    int reads_ = 0;
    std::size_t largestRead_ = 0;
};

// The lookup: the user's theme at the size nearest the one drawn, then the themes it inherits,
// hicolor, then the unthemed folders; a name or a listed folder never leaves the themes' folders.
TEST_F(IconThemeIndexTest, anIconIsFoundInTheUsersThemeItsParentsHicolorAndTheUnthemedFolders) {
    const fs::path outside = root() / "outside";
    const std::vector<std::string> fixed{"48x48/apps", "256x256/apps"};
    writeIndex("Test", "Parent",
               {"48x48/apps", "256x256/apps", "scalable/apps", "48x48@2/apps", "../Escape", outside.string()},
               fixedSizes(fixed) +
                   "[scalable/apps]\nType=Scalable\nSize=64\nMinSize=16\nMaxSize=512\n"
                   "[48x48@2/apps]\nSize=48\nScale=2\nType=Fixed\n"
                   "[../Escape]\nSize=48\n[" +
                   outside.string() + "]\nSize=48\n");
    writeTheme("Parent", "Test", {"64x64/apps"}); // a loop ends
    writeTheme("Fallback", "", {"48x48/apps"});
    writeTheme("hicolor", "", {"256x256/apps"});
    writeTheme("Test", "", {"48x48/apps"}, root() / "second");
    for (const char* file : {"icons/Test/48x48/apps/near.png",
                             "icons/Test/256x256/apps/near.png",
                             "icons/Test/48x48/apps/vector.png",
                             "icons/Test/scalable/apps/vector.svg",
                             "icons/Test/48x48/apps/sharp.png",
                             "icons/Test/48x48@2/apps/sharp.png",
                             "icons/Test/48x48/apps/formats.xpm",
                             "icons/Test/48x48/apps/formats.svg",
                             "icons/Test/48x48/apps/formats.png",
                             "icons/Parent/64x64/apps/inherited.png",
                             "icons/Fallback/48x48/apps/inherited.png",
                             "icons/hicolor/256x256/apps/inherited.png",
                             "icons/Fallback/48x48/apps/fallback.png",
                             "icons/hicolor/256x256/apps/fallback.png",
                             "icons/hicolor/256x256/apps/hicolor.png",
                             "second/Test/48x48/apps/second.png",
                             "pixmaps/unthemed.xpm",
                             "pixmaps/unthemed.png",
                             "icons/Escape/escape.png",
                             "outside/outside.png"}) {
        touch(file);
    }
    fs::create_directories(root() / "icons/Test/48x48/apps/folder.png");
    IconThemeSettings withSecond = settings("Test");
    withSecond.fallbackThemeName = "Fallback";
    withSecond.searchPaths.push_back(root() / "second");
    const IconThemeIndex index(withSecond, reader());

    const std::pair<std::pair<const char*, int>, std::optional<std::string>> cases[] = {
        {{"near", 48}, "icons/Test/48x48/apps/near.png"},
        {{"near", 200}, "icons/Test/256x256/apps/near.png"},
        {{"vector", 48}, "icons/Test/48x48/apps/vector.png"},
        {{"vector", 300}, "icons/Test/scalable/apps/vector.svg"},
        {{"sharp", 96}, "icons/Test/48x48@2/apps/sharp.png"},
        {{"formats", 48}, "icons/Test/48x48/apps/formats.png"},
        {{"inherited", 256}, "icons/Parent/64x64/apps/inherited.png"},
        {{"fallback", 64}, "icons/Fallback/48x48/apps/fallback.png"},
        {{"hicolor", 64}, "icons/hicolor/256x256/apps/hicolor.png"},
        {{"second", 48}, "second/Test/48x48/apps/second.png"},
        {{"unthemed", 64}, "pixmaps/unthemed.png"},
        {{"missing", 64}, std::nullopt},
        {{"folder", 48}, std::nullopt},
        {{"escape", 48}, std::nullopt},
        {{"outside", 48}, std::nullopt},
        {{"../Test/48x48/apps/near", 48}, std::nullopt},
        {{"..", 48}, std::nullopt},
        {{"", 48}, std::nullopt},
    };
    for (const auto& [asked, expected] : cases) {
        EXPECT_EQ(relative(index.find(asked.first, asked.second)), expected)
            << asked.first << " at " << asked.second;
    }
}

// Themes inherit along short chains: a theme that its parent inherits again is read once, and a
// chain longer than the bound is read to the bound and no further.
TEST_F(IconThemeIndexTest, inheritanceLoopsEndAndLongChainsAreCut) {
    constexpr std::size_t chain = IconThemeIndex::maxThemes + 4;
    for (std::size_t i = 0; i < chain; ++i) {
        const std::string theme = "T" + std::to_string(i);
        writeTheme(theme, i + 1 < chain ? "T" + std::to_string(i + 1) + ",T0" : "T0", {"48x48/apps"});
        touch("icons/" + theme + "/48x48/apps/at" + std::to_string(i) + ".png");
        touch("icons/" + theme + "/48x48/apps/shared.png");
    }
    const IconThemeIndex index(settings("T0"), reader());

    EXPECT_EQ(relative(index.find("shared", 48)), "icons/T0/48x48/apps/shared.png");
    EXPECT_EQ(relative(index.find("at15", 48)), "icons/T15/48x48/apps/at15.png");
    EXPECT_EQ(index.find("at16", 48), std::nullopt) << "past the bound of themes";
    EXPECT_EQ(reads_, static_cast<int>(IconThemeIndex::maxThemes)) << "each theme's index read once";
}

// A theme in the user's home that lists 20,000 folders that exist: its index is read to its byte
// bound, its folders to their bound, each once; lookups then touch no file, and the cut is told
// once.
TEST_F(IconThemeIndexTest, aThemeOfTwentyThousandFoldersIsListedUpToTheBoundAndOnce) {
    touch("icons/Big/3/early.png");
    touch("icons/Big/1023/last.png");
    touch("icons/Big/1024/past.png");
    // The others are links to one empty folder: folders that exist as the index sees them, which
    // a disk removes far faster than 20,000 folders of their own.
    fs::create_directories(root() / "empty");
    std::vector<std::string> directories;
    std::string groups;
    for (int i = 0; i < 20000; ++i) {
        directories.push_back(std::to_string(i));
        groups += "[" + directories.back() + "]\nSize=48\n";
        if (!fs::exists(icons() / "Big" / directories.back())) {
            fs::create_directory_symlink(root() / "empty", icons() / "Big" / directories.back());
        }
    }
    writeIndex("Big", "", directories, groups);
    ASSERT_GT(fs::file_size(icons() / "Big/index.theme"), IconThemeIndex::maxIndexBytes);

    const IconThemeIndex index(settings("Big"), reader());
    const int readsMade = reads_;
    EXPECT_EQ(readsMade, 2) << "Big's index, and hicolor's that is not there";
    EXPECT_EQ(largestRead_, IconThemeIndex::maxIndexBytes);
    fs::remove_all(icons() / "Big");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(relative(index.find("early", 48)), "icons/Big/3/early.png");
        EXPECT_EQ(relative(index.find("last", 48)), "icons/Big/1023/last.png");
        EXPECT_EQ(index.find("past", 48), std::nullopt);
    }
    EXPECT_EQ(reads_, readsMade);

    RecordingLogSink log;
    Logger::setSink(&log);
    index.reporter()();
    Logger::setSink(nullptr);
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_NE(log.records[0].message.find("first 1024 folders"), std::string::npos) << log.records[0].message;
}

// A 12 MB index listing 600,000 folders is read no further than its byte bound: its folders' groups
// lie past it, so none of them is taken, and the parent named before them is still read.
TEST_F(IconThemeIndexTest, aTwelveMegabyteIndexIsReadOnlyToItsByteBound) {
    std::vector<std::string> directories;
    std::string groups;
    for (int i = 0; i < 600000; ++i) {
        directories.push_back(std::to_string(i));
        groups += "[" + directories.back() + "]\nSize=48\n";
    }
    writeIndex("Huge", "hicolor", directories, groups);
    ASSERT_GT(fs::file_size(icons() / "Huge/index.theme"), 12'000'000u);
    writeTheme("hicolor", "", {"48x48/apps"});
    touch("icons/Huge/0/first.png");
    touch("icons/hicolor/48x48/apps/parent.png");

    const IconThemeIndex index(settings("Huge"), reader());
    EXPECT_EQ(reads_, 2);
    EXPECT_EQ(largestRead_, IconThemeIndex::maxIndexBytes);
    EXPECT_EQ(index.find("first", 48), std::nullopt);
    EXPECT_EQ(relative(index.find("parent", 48)), "icons/hicolor/48x48/apps/parent.png");
}

// A folder of more names than a folder of icons holds is read up to the bound, and says so.
TEST_F(IconThemeIndexTest, aFolderOfTooManyNamesIsReadUpToTheBound) {
    writeTheme("Test", "", {"48x48/apps"});
    fs::create_directories(icons() / "Test/48x48/apps");
    constexpr std::size_t files = IconThemeIndex::maxNamesPerFolder + 100;
    for (std::size_t i = 0; i < files; ++i) {
        std::ofstream(icons() / "Test/48x48/apps" / (std::to_string(i) + ".png"));
    }
    const IconThemeIndex index(settings("Test"), reader());
    std::size_t found = 0;
    for (std::size_t i = 0; i < files; ++i) {
        found += index.find(std::to_string(i), 48).has_value() ? 1 : 0;
    }
    EXPECT_EQ(found, IconThemeIndex::maxNamesPerFolder);

    RecordingLogSink log;
    Logger::setSink(&log);
    index.reporter()();
    Logger::setSink(nullptr);
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_NE(log.records[0].message.find("more names than a folder of icons holds"), std::string::npos);
}

// Qt's settings as a value: its resources and relative folders are no folders a file path reaches.
TEST_F(IconThemeIndexTest, theSettingsTakeQtsAbsoluteFoldersOnly) {
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QStringList fallbackPaths = QIcon::fallbackSearchPaths();
    const QString theme = QIcon::themeName();
    QIcon::setThemeSearchPaths({":/icons", "relative/icons", QString::fromStdString(icons().string())});
    QIcon::setFallbackSearchPaths({"pixmaps", QString::fromStdString((root() / "pixmaps").string())});
    QIcon::setThemeName("Test");
    const IconThemeSettings current = IconThemeSettings::current();
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setFallbackSearchPaths(fallbackPaths);
    QIcon::setThemeName(theme);

    EXPECT_EQ(current.themeName, "Test");
    EXPECT_EQ(current.searchPaths, std::vector<fs::path>{icons()});
    EXPECT_EQ(current.fallbackSearchPaths, std::vector<fs::path>{root() / "pixmaps"});
}

} // namespace
} // namespace korvane
