#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace korvane::watchdog {

struct InstanceLockState {
    bool held = false;
    // Why the folder or the lock file says nothing of this user's application (a folder another
    // user owns or can write to, a link or something other than a regular file under the lock's
    // name), in the application's own words; empty when the probe could ask.
    std::string problem;
};

// Whether a running application holds its single-instance lock in the folder. The probe only asks
// and never takes the lock, so an application starting at the same moment is not turned away; it
// never waits, whatever lies under the lock's name.
// `user`: whose application is asked about.
InstanceLockState probeInstanceLock(const std::filesystem::path& runtimeFolder, uid_t user = ::getuid());

} // namespace korvane::watchdog
