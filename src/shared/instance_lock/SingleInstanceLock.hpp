#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace korvane {

// The application's single-instance lock: a lock on "com.korvane.app.lock" in the user's runtime
// folder, held for the lifetime of the object (and released by the system if the process dies).
// The watchdog agent reads it to tell whether the application is running.
struct InstanceLockAttempt;

class SingleInstanceLock {
public:
    // The lock, or nothing when another instance holds it or when the folder is not the user's
    // own private folder (a folder others can write to could be used to fake or block the lock).
    // A missing folder is created, readable by the user only.
    static InstanceLockAttempt acquire(const std::filesystem::path& runtimeFolder);
    // What makes `folder` unfit to hold the lock for the user `owner`: not a folder (a link
    // included), owned by another user, or writable by others. Empty when it is fit.
    static std::string folderProblem(const std::filesystem::path& folder, uid_t owner = ::getuid());

    SingleInstanceLock(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock& operator=(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
    ~SingleInstanceLock();

private:
    explicit SingleInstanceLock(int fd);

    int fd_;
};

struct InstanceLockAttempt {
    std::optional<SingleInstanceLock> lock;
    // Why the folder or the lock file cannot be used; empty when the lock was taken or another
    // instance holds it.
    std::string problem;
};

} // namespace korvane
