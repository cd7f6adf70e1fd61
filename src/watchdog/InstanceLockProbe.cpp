#include "InstanceLockProbe.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::watchdog {
namespace {

constexpr const char* lockFileName = "com.korvane.app.lock";

// A descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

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

} // namespace

InstanceLockState probeInstanceLock(const std::filesystem::path& runtimeFolder, uid_t user) {
    const Descriptor folder(::open(runtimeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) {
        // No folder yet: the application has never run in this session.
        return {false, errno == ENOENT ? std::string()
                                       : runtimeFolder.string() +
                                             " cannot be opened as a folder: " + std::strerror(errno)};
    }
    if (std::string problem = folderProblem(folder.get(), runtimeFolder, user); !problem.empty()) {
        return {false, std::move(problem)};
    }
    // Non-blocking: opening a FIFO planted under the lock's name must not wait for a writer.
    const Descriptor lock(
        ::openat(folder.get(), lockFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (lock.get() < 0) {
        return {};
    }
    struct stat status {};
    if (::fstat(lock.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return {false, (runtimeFolder / lockFileName).string() + " is not a regular file"};
    }
    return {isLocked(lock.get()), {}};
}

} // namespace korvane::watchdog
