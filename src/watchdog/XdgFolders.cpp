/*
 * Works out the user's folders from environment variables afresh at each call: the first variable
 * that holds an absolute path wins.
 */
#include "XdgFolders.hpp"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace korvane::watchdog {
namespace {

// The XDG rules ignore a relative folder, which would otherwise depend on the working directory.
std::optional<std::filesystem::path> absoluteFolderFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An empty value fails this test too, so it counts as unset.
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

} // namespace

std::optional<std::filesystem::path> xdgDataHome() {
    if (std::optional<std::filesystem::path> dataHome = absoluteFolderFromEnvironment("XDG_DATA_HOME")) {
        return dataHome;
    }
    if (std::optional<std::filesystem::path> home = absoluteFolderFromEnvironment("HOME")) {
        return *home / ".local" / "share";
    }
    return std::nullopt;
}

std::filesystem::path xdgRuntimeFolder() {
    if (std::optional<std::filesystem::path> runtime = absoluteFolderFromEnvironment("XDG_RUNTIME_DIR")) {
        return *runtime;
    }
    // For uid 1000 this is /tmp/korvane-1000, which must stay equal to the path
    // SingleInstanceLock::defaultRuntimeFolder() builds, since both name the lock's folder.
    return "/tmp/korvane-" + std::to_string(::getuid());
}

} // namespace korvane::watchdog
