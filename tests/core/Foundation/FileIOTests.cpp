/*
 * Checks that writeFileAtomically replaces a file whole or leaves the old one, whatever lies
 * beside it and wherever a link leads. Each test works in a home folder of its own and compares
 * both the content and the folder's listing, so a temporary file left behind shows up as an extra
 * name. Failures of single system calls are brought about with FileFaultInjection objects.
 */
#include "Foundation/FileFaultInjection.hpp"
#include "Foundation/FileIO.hpp"
#include "SimulatedMac.hpp"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

using namespace korvane;
namespace fs = std::filesystem;

namespace {

class FileIOTest : public ::testing::Test {
protected:
    SimulatedMac mac; // a home folder of its own, and the log
    // folder is derived from mac and file from folder, so the three must stay declared in this
    // order.
    fs::path folder = mac.folders().homeDirectory() / "saves";
    fs::path file = folder / "settings.json";

    void SetUp() override { fs::create_directories(folder); }

    static std::vector<std::string> entries(const fs::path& in) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(in)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator gives names in no fixed order; sorting lets tests compare whole
        // lists.
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

// The blocked name is the target's with a dot before and .tmp after, without random letters. A
// save must neither fail on what stands there nor write through it to another file.
TEST_F(FileIOTest, AnythingLeftUnderATemporaryNameBlocksNoSave) {
    const fs::path oldTemporary = folder / ".settings.json.tmp";
    const fs::path elsewhere = mac.folders().homeDirectory() / "elsewhere.json";
    struct Blocker {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Blocker> blockers{
        {"a folder", [&] { fs::create_directories(oldTemporary / "inside"); }},
        {"a link to another file", [&] { fs::create_symlink(elsewhere, oldTemporary); }},
        {"a dangling link", [&] { fs::create_symlink(folder / "gone", oldTemporary); }},
    };
    for (const auto& blocker : blockers) {
        SCOPED_TRACE(blocker.what);
        // Empties the folder so that each blocker can be made under the same name.
        fs::remove_all(folder);
        fs::create_directories(folder);
        writeFileAtomically(elsewhere, "not to be touched");
        blocker.make();

        writeFileAtomically(file, "first");
        writeFileAtomically(file, "second");

        EXPECT_EQ(readFile(file), "second");
        EXPECT_EQ(readFile(elsewhere), "not to be touched");
        // The blocker is still there and nothing else was added, so both saves removed or renamed
        // their own temporary files.
        EXPECT_EQ(entries(folder), (std::vector<std::string>{".settings.json.tmp", "settings.json"}));
    }
}

// A name needs a leading dot and a lower-case .tmp ending. If six letters or digits follow the
// last dot before .tmp, it fits two forms and gives two targets, with and without them; five
// characters or a dash leave only the longer target.
TEST_F(FileIOTest, TemporaryFileNamesGiveTheTargetsThatTheirFormAllows) {
    using Targets = std::vector<std::string>;
    for (const auto& [name, targets] : std::vector<std::pair<std::string, Targets>>{
             {".settings.json.a1B2c3.tmp", {"settings.json", "settings.json.a1B2c3"}},
             {".settings.json.tmp", {"settings.json"}},
             {".a1B2c3.tmp", {"a1B2c3"}}, // no target before the letters: only the earlier form
             {".settings.json.a1B2c.tmp", {"settings.json.a1B2c"}},
             {".settings.json.a1-2c3.tmp", {"settings.json.a1-2c3"}},
             {".tmp", {}},
             {"settings.json.a1B2c3.tmp", {}},
             {".settings.json.a1B2c3.TMP", {}},
             {".settings.json", {}},
         }) {
        EXPECT_EQ(temporaryFileTargets(name), targets) << name;
    }
}

TEST_F(FileIOTest, ALinkIsWrittenThroughAndItsTargetReplacedInItsOwnFolder) {
    const fs::path dotfiles = mac.folders().homeDirectory() / "dotfiles";
    fs::create_directories(dotfiles / "more");
    struct Case {
        const char* what;
        fs::path link;   // what the file links to
        fs::path target; // where the content lands
    };
    for (const Case& c :
         {Case{"absolute", dotfiles / "settings.json", dotfiles / "settings.json"},
          Case{"relative", "../dotfiles/settings.json", dotfiles / "settings.json"},
          Case{"through a second link", dotfiles / "chain.json", dotfiles / "more/settings.json"}}) {
        SCOPED_TRACE(c.what);
        // Removes the link itself, not the file it leads to.
        fs::remove(file);
        fs::remove(dotfiles / "chain.json");
        // A relative link is resolved from the folder that holds it, so this one leads to
        // dotfiles/more/settings.json.
        fs::create_symlink("more/settings.json", dotfiles / "chain.json");
        writeFileAtomically(c.target, "old");
        fs::create_symlink(c.link, file);

        writeFileAtomically(file, "new");

        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
        EXPECT_EQ(readFile(c.target), "new");
        EXPECT_EQ(entries(folder), std::vector<std::string>{"settings.json"});
        // dotfiles holds the folder more, chain.json and settings.json, hence 3; dotfiles/more
        // holds only the target, hence 1.
        EXPECT_EQ(entries(c.target.parent_path()).size(), c.target.parent_path() == dotfiles ? 3u : 1u)
            << "no temporary file is left beside the target";
    }
    // A loop of links is refused, and nothing is written.
    fs::remove(file);
    // The link names itself, so following it never reaches a file.
    fs::create_symlink("loop.json", folder / "loop.json");
    EXPECT_THROW(writeFileAtomically(folder / "loop.json", "new"), FileError);
    EXPECT_EQ(entries(folder), std::vector<std::string>{"loop.json"});
}

TEST_F(FileIOTest, AFailedWriteOrFlushKeepsTheOldFileAndLeavesNothingBehind) {
    writeFileAtomically(file, "old");
    for (const auto& [call, error] : {std::pair{FileFaultInjection::Call::write, EFBIG},
                                      std::pair{FileFaultInjection::Call::flushFile, EIO}}) {
        // The fault is made after the old file is saved, so only the second write meets it.
        const FileFaultInjection fault(call, error);
        EXPECT_THROW(writeFileAtomically(file, "new"), FileError);
        EXPECT_EQ(readFile(file), "old");
        EXPECT_EQ(entries(folder), std::vector<std::string>{"settings.json"});
    }
}

// By the time the folder is flushed the new content is already in place, so a refusal is only
// logged, once for two saves.
TEST_F(FileIOTest, AFolderThatRefusesToBeFlushedFailsNoSaveAndIsLoggedOnce) {
    const FileFaultInjection fault(FileFaultInjection::Call::flushFolder, EINVAL);
    EXPECT_NO_THROW(writeFileAtomically(file, "first"));
    EXPECT_NO_THROW(writeFileAtomically(file, "second"));
    EXPECT_EQ(readFile(file), "second");
    EXPECT_EQ(mac.log().countFormat("The folder %s cannot be flushed (%s): saves there are complete, but a "
                                    "power loss may undo the latest."),
              1u);
}
