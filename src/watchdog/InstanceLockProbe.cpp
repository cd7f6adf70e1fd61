#include "InstanceLockProbe.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::watchdog {
namespace {

constexpr const char* lockFileName = "com.korvane.app.lock";

bool isLockedByAnother(int fd) {
    struct stat status {};
    // A lock file someone else planted says nothing about this user's application.
    if (::fstat(fd, &status) != 0 || status.st_uid != ::getuid()) {
        return false;
    }
    struct flock query {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &query) == 0 && query.l_type != F_UNLCK;
}

} // namespace

bool isInstanceLockHeld(const std::filesystem::path& runtimeFolder) {
    const int fd = ::open((runtimeFolder / lockFileName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool held = isLockedByAnother(fd);
    ::close(fd);
    return held;
}

} // namespace korvane::watchdog
