#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace korvane {

// How many of `full` crafted files or folders a run makes: all of them when measuring, a hundredth
// when the program only runs once to show that it sets itself up (the bench_once tests), which
// should not need a gigabyte of disk beside the other tests.
inline int craftedCount(int full) {
    const char* once = std::getenv("KORVANE_BENCH_ONCE");
    return once != nullptr && *once != '\0' ? full / 100 : full;
}

// A folder of crafted files under the temporary folder, made once for all runs and removed at exit.
// One that could not be made whole (a full disk) is removed at once and says why, so that the
// benchmark reports it rather than aborting and leaving the rest behind.
class CraftedFolder {
public:
    CraftedFolder(const std::string& name, const std::function<void(const std::filesystem::path&)>& fill)
        : path_(std::filesystem::temp_directory_path() /
                ("korvane-" + name + "-" + std::to_string(::getpid()))) {
        try {
            std::filesystem::create_directories(path_);
            fill(path_);
        } catch (const std::filesystem::filesystem_error& error) {
            failure_ = std::string("the crafted folder could not be made: ") + error.what();
            remove();
        }
    }
    CraftedFolder(const CraftedFolder&) = delete;
    CraftedFolder& operator=(const CraftedFolder&) = delete;
    ~CraftedFolder() { remove(); }

    const std::filesystem::path& path() const { return path_; }
    // Empty when the folder was made whole.
    const std::string& failure() const { return failure_; }

private:
    void remove() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    std::filesystem::path path_;
    std::string failure_;
};

} // namespace korvane
