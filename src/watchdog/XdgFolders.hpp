#pragma once

#include <filesystem>
#include <optional>

namespace korvane::watchdog {

// The user's data folder: $XDG_DATA_HOME, else ~/.local/share; nothing when neither names an
// absolute folder.
std::optional<std::filesystem::path> xdgDataHome();

// Where the application keeps its single-instance lock: $XDG_RUNTIME_DIR, else a folder of the
// user's own in /tmp.
std::filesystem::path xdgRuntimeFolder();

} // namespace korvane::watchdog
