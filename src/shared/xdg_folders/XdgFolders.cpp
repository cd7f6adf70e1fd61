/*
 * Works out per-user folders from the environment and the password database, without creating or
 * checking anything on disk. dataHome() gathers the process's own values and hands them to
 * dataHomeFrom(), which chooses among plain strings and reads no process state itself.
 * runtimeFolder() applies the same absolute-path test to its own variable.
 */
#include "XdgFolders.hpp"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace korvane::xdg {
namespace {

// The XDG rules ignore a relative folder, which would otherwise depend on the working directory.
bool isAbsolute(const char* folder) {
    return folder != nullptr && folder[0] == '/';
}

} // namespace

std::optional<std::filesystem::path> dataHome() {
    // The temporary string from passwordHome() lives until this full expression ends, so its
    // pointer stays valid throughout the call.
    return dataHomeFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), passwordHome().c_str());
}

std::optional<std::filesystem::path> dataHomeFrom(const char* xdgDataHome, const char* home,
                                                  const char* passwordHome) {
    if (isAbsolute(xdgDataHome)) {
        return std::filesystem::path(xdgDataHome);
    }
    for (const char* folder : {home, passwordHome}) {
        if (isAbsolute(folder)) {
            return std::filesystem::path(folder) / ".local" / "share";
        }
    }
    return std::nullopt;
}

std::string passwordHome() {
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() answers -1 when it has no definite limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr) {
        return {};
    }
    // pw_dir points into buffer, so the text is copied into the returned string before buffer is
    // destroyed.
    return found->pw_dir;
}

std::filesystem::path runtimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); isAbsolute(runtime)) {
        return runtime;
    }
    return "/tmp/korvane-" + std::to_string(::getuid());
}

} // namespace korvane::xdg
