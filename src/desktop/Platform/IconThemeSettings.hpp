#pragma once

#include <compare>
#include <filesystem>
#include <string>
#include <vector>

namespace korvane {

// Which icon themes a lookup goes through and where they are installed: a plain value, so that a
// lookup on another thread never asks Qt, whose icon settings belong to the main thread.
struct IconThemeSettings {
    // The user's theme, and the one the platform names to try after it and its parents.
    std::string themeName;
    std::string fallbackThemeName;
    // The folders holding one folder per theme ("/usr/share/icons").
    std::vector<std::filesystem::path> searchPaths;
    // The folders of icons that belong to no theme ("/usr/share/pixmaps"), tried last.
    std::vector<std::filesystem::path> fallbackSearchPaths;

    // The settings Qt holds now. Main thread only.
    static IconThemeSettings current();

    auto operator<=>(const IconThemeSettings&) const = default;
};

} // namespace korvane
