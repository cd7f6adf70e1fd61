#pragma once

#include <filesystem>
#include <optional>

namespace korvane {

// The application's single-instance lock: a lock on "com.korvane.app.lock" in the user's runtime
// folder, held for the lifetime of the object (and released by the system if the process dies).
// The watchdog agent reads it to tell whether the application is running.
class SingleInstanceLock {
public:
    // Nothing when another instance holds the lock, or when the folder is not the user's own
    // private folder (a folder others can write to could be used to fake or block the lock). A
    // missing folder is created, readable by the user only.
    static std::optional<SingleInstanceLock> acquire(const std::filesystem::path& runtimeFolder);
    // $XDG_RUNTIME_DIR when it names an absolute folder, else /tmp/korvane-<uid>.
    static std::filesystem::path defaultRuntimeFolder();

    SingleInstanceLock(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock& operator=(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
    ~SingleInstanceLock();

private:
    explicit SingleInstanceLock(int fd);

    int fd_;
};

} // namespace korvane
