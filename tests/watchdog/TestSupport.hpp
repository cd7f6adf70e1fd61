/*
 * Gives the watchdog's tests a temporary folder bound to a scope, and brings the shared
 * environment variable guard into their namespace.
 */
#pragma once

#include "../shared/ScopedEnvironmentVariable.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace korvane::watchdog::test {

// A fresh folder of the test's own, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvane-watchdog-XXXXXX").string();
        // mkdtemp fills in the X's of the buffer itself; path_ is set only once that succeeded.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    // A copy would remove the folder while the other object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        // Errors are ignored because a destructor must not throw.
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

using korvane::testing::ScopedEnvironmentVariable;

} // namespace korvane::watchdog::test
