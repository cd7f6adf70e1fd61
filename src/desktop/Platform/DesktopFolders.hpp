#pragma once

#include "Platform/Folders.hpp"

namespace korvane {

// The XDG data folder (~/.local/share) stands in for Application Support, so the data folder is
// ~/.local/share/Korvane. The folder follows the XDG rules as the watchdog does (Qt's own answer
// takes a relative $XDG_DATA_HOME and gives "//.local/share" without $HOME).
class DesktopFolders : public Folders {
public:
    // An absolute $XDG_DATA_HOME, else an absolute $HOME plus ".local/share", else the home folder
    // of the password database plus ".local/share"; nothing when none is absolute.
    static std::optional<std::filesystem::path> dataHome(const char* xdgDataHome, const char* home,
                                                         const char* passwordHome);

    std::optional<std::filesystem::path> applicationSupportDirectory() const override;
    std::filesystem::path homeDirectory() const override;
};

} // namespace korvane
