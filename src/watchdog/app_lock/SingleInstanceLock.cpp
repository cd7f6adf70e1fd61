#include "SingleInstanceLock.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace korvane {
namespace {

constexpr const char* lockFileName = "com.korvane.app.lock";

bool isPrivateFolder(const std::filesystem::path& folder) {
    struct stat status {};
    return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// An open-file-description lock rather than flock(): its holder can be queried without taking it,
// so the watchdog's probe never makes a starting instance believe another one is running.
bool lockExclusively(int fd) {
    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &request) == 0;
}

} // namespace

std::optional<SingleInstanceLock> SingleInstanceLock::acquire(const std::filesystem::path& runtimeFolder) {
    ::mkdir(runtimeFolder.c_str(), S_IRWXU);
    if (!isPrivateFolder(runtimeFolder)) {
        return std::nullopt;
    }
    const int fd = ::open((runtimeFolder / lockFileName).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return std::nullopt;
    }
    if (!lockExclusively(fd)) {
        ::close(fd);
        return std::nullopt;
    }
    return SingleInstanceLock(fd);
}

std::filesystem::path SingleInstanceLock::defaultRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        return runtime;
    }
    return "/tmp/korvane-" + std::to_string(::getuid());
}

SingleInstanceLock::SingleInstanceLock(int fd) : fd_(fd) {}

SingleInstanceLock::SingleInstanceLock(SingleInstanceLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

SingleInstanceLock& SingleInstanceLock::operator=(SingleInstanceLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

// Closing the only descriptor of the open file releases the lock.
SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

} // namespace korvane
