/*
 * Makes a home folder named with a random UUID in the temporary directory, so instances do not
 * share one.
 */
#include "SimFolders.hpp"

#include "Foundation/Uuid.hpp"

#include <system_error>

namespace korvane {

SimFolders::SimFolders()
    : home_(std::filesystem::temp_directory_path() / ("korvane-sim-" + Uuid::random().uuidString())) {
    std::filesystem::create_directories(home_);
}

SimFolders::~SimFolders() {
    // With an error code, a failed removal does not throw from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

std::optional<std::filesystem::path> SimFolders::applicationSupportDirectory() const {
    if (applicationSupportMissing) {
        return std::nullopt;
    }
    return home_ / "Library/Application Support";
}

} // namespace korvane
