#include "Platform/DesktopFolders.hpp"

#include <QDir>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace korvane {
namespace {

bool isAbsolute(const char* folder) {
    return folder != nullptr && folder[0] == '/';
}

std::string passwordHome() {
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr) {
        return {};
    }
    return found->pw_dir;
}

} // namespace

std::optional<std::filesystem::path> DesktopFolders::dataHome(const char* xdgDataHome, const char* home,
                                                              const char* passwordHome) {
    // A relative folder would depend on the working directory, so the XDG rules ignore it.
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

std::optional<std::filesystem::path> DesktopFolders::applicationSupportDirectory() const {
    return dataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), passwordHome().c_str());
}

std::filesystem::path DesktopFolders::homeDirectory() const {
    return QDir::homePath().toStdString();
}

} // namespace korvane
