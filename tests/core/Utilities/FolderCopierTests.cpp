/*
 * Checks copying files and folders on the real file system, inside a temporary folder that the
 * fixture makes and removes. Sources mostly lie in "from" and destinations in "into".
 * FolderCopier::copy returns nothing on success and a message otherwise, so the tests compare its
 * result and then look at what is left on disk. The last test covers only the choice of a
 * destination name and touches no files.
 */
#include "Utilities/FolderCopier.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

using namespace korvane;

namespace {

namespace fs = std::filesystem;

class FolderCopierTest : public ::testing::Test {
protected:
    // The process ID keeps test processes running at the same time apart. Tests within one process
    // share the path, so whatever is there is removed before the two folders are made.
    FolderCopierTest() : root(fs::temp_directory_path() / ("korvane-copier-" + std::to_string(::getpid()))) {
        fs::remove_all(root);
        fs::create_directories(root / "from");
        fs::create_directories(root / "into");
    }
    ~FolderCopierTest() override { fs::remove_all(root); }

    fs::path write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a copy reads it.
        std::ofstream(path) << text;
        return path;
    }
    // A file that cannot be opened reads as an empty string, so a lost file fails the comparison
    // with its expected text.
    static std::string read(const fs::path& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Everything in the folder, hidden temporary names included.
    static std::vector<std::string> entries(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no specified order. Sorting is by byte, which puts "Project"
        // before "notes.txt".
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
};

TEST_F(FolderCopierTest, ACopyTakesTheItemsNameAndReplacesWhatWasThereOnlyWhenComplete) {
    const fs::path source = write(root / "from/notes.txt", "new");
    write(root / "into/notes.txt", "old");
    EXPECT_EQ(FolderCopier::copy(source, root / "into/notes.txt"), std::nullopt);
    EXPECT_EQ(read(root / "into/notes.txt"), "new");
    EXPECT_EQ(read(source), "new") << "the dropped file stays";

    // A folder replaces a folder (and a file) of its name, whole.
    write(root / "from/Project/a.txt", "a");
    write(root / "from/Project/sub/b.txt", "b");
    write(root / "into/Project/stale.txt", "stale");
    EXPECT_EQ(FolderCopier::copy(root / "from/Project", root / "into/Project"), std::nullopt);
    // The missing stale.txt shows that the old folder was replaced and not merged with the new
    // one.
    EXPECT_EQ(entries(root / "into/Project"), (std::vector<std::string>{"a.txt", "sub"}));
    EXPECT_EQ(read(root / "into/Project/sub/b.txt"), "b");
    EXPECT_EQ(entries(root / "into"), (std::vector<std::string>{"Project", "notes.txt"}))
        << "no temporary or set-aside item stays behind";
}

TEST_F(FolderCopierTest, AFailedCopyLeavesNeitherAHalfCopyNorALostOriginal) {
    // A folder holding a pipe cannot be copied whole.
    write(root / "from/Bundle/first.txt", "first");
    // The rest of the test depends on the pipe making the copy fail, so the test stops here if it
    // cannot be made.
    ASSERT_EQ(::mkfifo((root / "from/Bundle/pipe").c_str(), 0600), 0);
    write(root / "into/Bundle/original.txt", "original");
    EXPECT_NE(FolderCopier::copy(root / "from/Bundle", root / "into/Bundle"), std::nullopt);
    // Only the original folder may be listed: a temporary copy left by the failure would show up
    // as a second entry.
    EXPECT_EQ(entries(root / "into"), std::vector<std::string>{"Bundle"});
    EXPECT_EQ(read(root / "into/Bundle/original.txt"), "original");

    EXPECT_NE(FolderCopier::copy(root / "from/gone.txt", root / "into/gone.txt"), std::nullopt);
    EXPECT_NE(FolderCopier::copy(root / "from/Bundle", root / "missing/Bundle"), std::nullopt);
}

TEST_F(FolderCopierTest, AnItemIsNeverCopiedOntoItselfNorAFolderIntoItself) {
    const fs::path file = write(root / "into/same.txt", "kept");
    EXPECT_EQ(FolderCopier::copy(file, file), "An item can’t be copied onto itself.");
    EXPECT_EQ(read(file), "kept");
    // The paths differ here, so comparing them as text would not be enough to see that both lead
    // to one file.
    fs::create_symlink(file, root / "from/same.txt");
    EXPECT_EQ(FolderCopier::copy(root / "from/same.txt", file), "An item can’t be copied onto itself.")
        << "a link would replace the file it points at";
    EXPECT_EQ(read(file), "kept");

    fs::create_directories(root / "into/Outer/Inner");
    EXPECT_EQ(FolderCopier::copy(root / "into/Outer", root / "into/Outer/Outer"),
              "A folder can’t be copied into itself.");
    EXPECT_EQ(FolderCopier::copy(root / "into/Outer", root / "into/Outer/Inner/Outer"),
              "A folder can’t be copied into itself.");
    // Both refusals must come before anything is created in the folder.
    EXPECT_EQ(entries(root / "into/Outer"), std::vector<std::string>{"Inner"});
    // A sibling whose name merely begins the same is no descendant.
    fs::create_directories(root / "into/Outer2");
    EXPECT_EQ(FolderCopier::copy(root / "into/Outer", root / "into/Outer2/Outer"), std::nullopt);
}

TEST_F(FolderCopierTest, TheNameIsTheLastPathComponentUnlessNoFolderEntryCouldHaveIt) {
    // A trailing slash is ignored and percent escapes are decoded before the name is judged, so
    // "%00" counts as a null character, which no file name can hold. The root has no last
    // component, and "." and ".." name existing folders.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"file:///tmp/report.pdf", "report.pdf"},
        {"file:///tmp/Project/", "Project"},
        {"file:///tmp/r%C3%A9sum%C3%A9.txt", "résumé.txt"},
        {"file:///", std::nullopt},
        {"file:///tmp/..", std::nullopt},
        {"file:///tmp/.", std::nullopt},
        {"file:///tmp/a%00b", std::nullopt},
    };
    for (const auto& [text, name] : cases) {
        EXPECT_EQ(FolderCopier::destinationName(*Url::parse(text)), name) << text;
    }
}

} // namespace
