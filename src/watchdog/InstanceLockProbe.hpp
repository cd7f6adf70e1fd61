#pragma once

#include <filesystem>

namespace korvane::watchdog {

// True while a running application holds its single-instance lock in the folder. The probe only
// asks and never takes the lock, so an application starting at the same moment is not turned away.
bool isInstanceLockHeld(const std::filesystem::path& runtimeFolder);

} // namespace korvane::watchdog
