#pragma once

#include "Platform/Folders.hpp"

namespace korvane {

// The XDG data folder (~/.local/share) stands in for Application Support, so the data folder is
// ~/.local/share/Korvane. The folder is the one the watchdog looks in (Qt's own answer takes a
// relative $XDG_DATA_HOME and gives "//.local/share" without $HOME).
class DesktopFolders : public Folders {
public:
    std::optional<std::filesystem::path> applicationSupportDirectory() const override;
    std::filesystem::path homeDirectory() const override;
};

} // namespace korvane
