#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Where the user's folders are by the XDG rules. The application and the watchdog both link this,
// so that the watchdog finds the data folder and the instance lock exactly where the application
// keeps them.
namespace korvane::xdg {

// The user's data folder: an absolute $XDG_DATA_HOME, else an absolute $HOME plus ".local/share",
// else the home folder the password database names plus ".local/share"; nothing when none names an
// absolute folder.
std::optional<std::filesystem::path> dataHome();
std::optional<std::filesystem::path> dataHomeFrom(const char* xdgDataHome, const char* home,
                                                  const char* passwordHome);
// The user's home folder in the password database; empty when it names none.
std::string passwordHome();

// Where the application keeps its single-instance lock: $XDG_RUNTIME_DIR, else a folder of the
// user's own in /tmp.
std::filesystem::path runtimeFolder();

} // namespace korvane::xdg
