#pragma once

#include "Platform/DesktopEntry.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korvane {

// What a running process tells about the application it belongs to: the desktop entry its
// launcher recorded, its sandbox's application id, its executable and command line.
struct ProcessFacts {
    // GIO_LAUNCHED_DESKTOP_FILE, only for the very process the launcher started (children inherit
    // the variable), else BAMF_DESKTOP_FILE_HINT.
    std::filesystem::path launchedDesktopFile;
    // The entry in that file, once readLauncherEntry() has read it; nullopt before, and when the
    // file holds none.
    std::optional<DesktopEntry> launchedEntry;
    // The desktop-file id of a snap ("firefox_firefox") or a flatpak ("org.example.App").
    std::string sandboxApplicationId;
    std::filesystem::path executable;
    std::vector<std::string> commandLine;

    // The facts of process `pid` from `procRoot` (normally "/proc"); empty fields for what cannot
    // be read (another user's process, one that has ended).
    static ProcessFacts read(std::int32_t pid, const std::filesystem::path& procRoot = "/proc");
    // Reads the entry in launchedDesktopFile: a file the process's launcher chose, anywhere, so
    // never on the main thread.
    void readLauncherEntry();

    bool operator==(const ProcessFacts&) const = default;
};

} // namespace korvane
