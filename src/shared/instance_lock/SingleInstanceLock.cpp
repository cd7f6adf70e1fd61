/*
 * Holds an exclusive lock on a file for as long as its descriptor stays open. The folder is made
 * and checked first, then the file is opened, examined through its descriptor and locked last; a
 * failure after the opening closes the descriptor. That descriptor is the object's whole state,
 * and -1 marks one that owns nothing.
 */
#include "SingleInstanceLock.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace korvane {
namespace {

constexpr const char* lockFileName = "com.korvane.app.lock";

// The mask drops the file type bits: a folder's 040775 gives "0775".
std::string octalMode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// An open-file-description lock rather than flock(): its holder can be queried without taking it,
// so the watchdog's probe never makes a starting instance believe another one is running.
bool lockExclusively(int fd) {
    // Left at zero, l_start and l_len cover the whole file however long it is, and l_pid must be
    // zero for this kind of lock.
    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &request) == 0;
}

} // namespace

InstanceLockAttempt SingleInstanceLock::acquire(const std::filesystem::path& runtimeFolder) {
    ::mkdir(runtimeFolder.c_str(), S_IRWXU);
    // mkdir's result is not needed: it fails on a folder that exists, and one that could not be
    // made fails the lstat in this check.
    if (std::string problem = folderProblem(runtimeFolder); !problem.empty()) {
        return {std::nullopt, std::move(problem)};
    }
    const std::filesystem::path path = runtimeFolder / lockFileName;
    // Non-blocking, so that a FIFO under the lock's name cannot hold the start.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return {std::nullopt, path.string() + " cannot be opened: " + std::strerror(errno)};
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return {std::nullopt, path.string() + " is not a regular file"};
    }
    if (!lockExclusively(fd)) {
        ::close(fd);
        return {};
    }
    return {SingleInstanceLock(fd), {}};
}

std::string SingleInstanceLock::folderProblem(const std::filesystem::path& folder, uid_t owner) {
    struct stat status {};
    // lstat looks at a link itself, not at its target, so the folder test below refuses it.
    if (::lstat(folder.c_str(), &status) != 0) {
        return folder.string() + " cannot be used: " + std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return folder.string() + " is not a folder";
    }
    if (status.st_uid != owner) {
        return folder.string() + " belongs to user " + std::to_string(status.st_uid) + ", not to user " +
               std::to_string(owner);
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return folder.string() + " can be written by other users (mode " + octalMode(status.st_mode) + ")";
    }
    return {};
}

SingleInstanceLock::SingleInstanceLock(int fd) : fd_(fd) {}

// acquire() relies on the -1: its temporary is destroyed after the move and would otherwise close
// the descriptor, releasing the lock just taken.
SingleInstanceLock::SingleInstanceLock(SingleInstanceLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

SingleInstanceLock& SingleInstanceLock::operator=(SingleInstanceLock&& other) noexcept {
    // Without this test, assigning an object to itself would close its own descriptor and lose the
    // lock.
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
