#include "Foundation/FileTimeBatch.hpp"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace korvane {
namespace {

namespace fs = std::filesystem;

class FileTimeBatchTest : public ::testing::Test {
protected:
    FileTimeBatchTest()
        : folder(fs::temp_directory_path() / ("korvane-times-" + std::to_string(::getpid()))) {
        fs::create_directories(folder);
        std::ofstream(folder / "kept") << "x";
    }
    ~FileTimeBatchTest() override { fs::remove_all(folder); }

    // The file's time moved on by an hour, as when it is written again.
    fs::file_time_type touch(const fs::path& path) {
        const auto later = fs::last_write_time(path) + std::chrono::hours(1);
        fs::last_write_time(path, later);
        return later;
    }

    fs::path folder;
};

// Inside a batch a file is looked at once: a change or a new file shows in the next batch, or
// outside any, and another thread looks for itself.
TEST_F(FileTimeBatchTest, aFileIsLookedAtOncePerBatchOnItsThread) {
    const fs::path kept = folder / "kept";
    const fs::path later = folder / "later";
    const auto before = fs::last_write_time(kept);
    fs::file_time_type after;
    {
        const FileTimeBatch batch;
        EXPECT_EQ(FileTimeBatch::modified(kept), before);
        EXPECT_EQ(FileTimeBatch::modified(later), std::nullopt);
        after = touch(kept);
        std::ofstream(later) << "y";
        EXPECT_EQ(FileTimeBatch::modified(kept), before) << "looked at once in the batch";
        EXPECT_EQ(FileTimeBatch::modified(later), std::nullopt);
        std::optional<fs::file_time_type> elsewhere;
        std::thread([&] { elsewhere = FileTimeBatch::modified(kept); }).join();
        EXPECT_EQ(elsewhere, after) << "another thread is outside the batch";
    }
    EXPECT_EQ(FileTimeBatch::modified(kept), after);
    EXPECT_TRUE(FileTimeBatch::modified(later).has_value());
    const auto again = touch(kept);
    EXPECT_EQ(FileTimeBatch::modified(kept), again) << "outside a batch each question looks";
}

} // namespace
} // namespace korvane
