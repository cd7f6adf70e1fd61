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

    // The settings Qt holds now; the folders taken from Qt while Qt's loader looks nowhere (after
    // takeFoldersFromQt, until its folders are set again). Main thread only.
    static IconThemeSettings current();
    // Keeps Qt's theme folders for korvane's own lookups and gives Qt's own icon loader none: it
    // reads a theme's index whole and checks every folder it lists, however many, on the main
    // thread, wherever a widget asks it (a file dialog's icons, a style's standard icons), so it
    // is left to find nothing and draw its built-in icons. Main thread only.
    static void takeFoldersFromQt();

    auto operator<=>(const IconThemeSettings&) const = default;
};

} // namespace korvane
