#include "InstanceLockProbe.hpp"

#include "Watchdog.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::watchdog {
namespace {

// The application's single-instance lock is named after it.
const std::string lockFileName = std::string(Watchdog::appBundleIdentifier) + ".lock";

// The application refuses a folder it does not own or that others can write to, so a lock there is
// never its own.
std::string folderProblem(int folder, const std::filesystem::path& path, uid_t user) {
    struct stat status {};
    if (::fstat(folder, &status) != 0) {
        return path.string() + " cannot be read: " + std::strerror(errno);
    }
    if (status.st_uid != user) {
        return path.string() + " belongs to user " + std::to_string(status.st_uid) + ", not to user " +
               std::to_string(user);
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return path.string() + " can be written by other users";
    }
    return {};
}

bool isLocked(int fd) {
    struct flock query {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &query) == 0 && query.l_type != F_UNLCK;
}

// The lock file in the open folder, asked about without ever waiting.
InstanceLockState probeLockIn(int folder, const std::filesystem::path& path) {
    // Non-blocking: opening a FIFO planted under the lock's name must not wait for a writer.
    const int lock = ::openat(folder, lockFileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (lock < 0) {
        // No lock file: the application is not running. Anything else (a link under the lock's
        // name, a file the user cannot open) the application names too, in these words.
        return {false, errno == ENOENT
                           ? std::string()
                           : (path / lockFileName).string() + " cannot be opened: " + std::strerror(errno)};
    }
    struct stat status {};
    InstanceLockState state;
    if (::fstat(lock, &status) != 0 || !S_ISREG(status.st_mode)) {
        state.problem = (path / lockFileName).string() + " is not a regular file";
    } else {
        state.held = isLocked(lock);
    }
    ::close(lock);
    return state;
}

} // namespace

InstanceLockState probeInstanceLock(const std::filesystem::path& runtimeFolder, uid_t user) {
    const int folder = ::open(runtimeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        // No folder yet: the application has never run in this session.
        return {false, errno == ENOENT ? std::string()
                                       : runtimeFolder.string() +
                                             " cannot be opened as a folder: " + std::strerror(errno)};
    }
    std::string problem = folderProblem(folder, runtimeFolder, user);
    const InstanceLockState state =
        problem.empty() ? probeLockIn(folder, runtimeFolder) : InstanceLockState{false, std::move(problem)};
    ::close(folder);
    return state;
}

} // namespace korvane::watchdog
