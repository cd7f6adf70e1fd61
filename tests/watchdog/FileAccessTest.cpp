#include "FileAccess.hpp"

#include "TestSupport.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace korvane::watchdog::test {
namespace {

TEST(FileAccess, readsOnlyRegularFilesOfBoundedSize) {
    TempFolder folder;
    const std::filesystem::path file = folder.path() / "state.json";
    ASSERT_TRUE(writeFileAtomically(file, "{}"));
    EXPECT_EQ(readWholeFile(file), "{}");
    std::filesystem::create_symlink(file, folder.path() / "link.json");
    EXPECT_EQ(readWholeFile(folder.path() / "link.json"), "{}");

    // A FIFO hung the pass at the open; a link to /dev/zero read until memory ran out.
    ASSERT_EQ(::mkfifo((folder.path() / "fifo.json").c_str(), 0600), 0);
    EXPECT_EQ(readWholeFile(folder.path() / "fifo.json"), std::nullopt);
    std::filesystem::create_symlink("/dev/zero", folder.path() / "zero.json");
    EXPECT_EQ(readWholeFile(folder.path() / "zero.json"), std::nullopt);
    EXPECT_EQ(readWholeFile(folder.path()), std::nullopt);
    std::filesystem::resize_file(file, maxReadSize + 1);
    EXPECT_EQ(readWholeFile(file), std::nullopt);
}

} // namespace
} // namespace korvane::watchdog::test
