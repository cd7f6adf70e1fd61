#pragma once

#include "Platform/DesktopEntryIndex.hpp"
#include "Platform/ProcessFacts.hpp"
#include "X11/WindowFacts.hpp"

#include <filesystem>
#include <string>

namespace korvane {

// Which application a window belongs to, and the desktop entry that describes it.
struct ApplicationIdentity {
    // How the entry was found, in the order the matcher tries.
    enum class Source {
        applicationId,  // `_GTK_APPLICATION_ID` / `_KDE_NET_WM_DESKTOP_FILE`
        launcher,       // GIO_LAUNCHED_DESKTOP_FILE / BAMF_DESKTOP_FILE_HINT
        sandbox,        // snap or flatpak
        startupWMClass, // WM_CLASS = StartupWMClass
        desktopFileId,  // lower-cased WM_CLASS = desktop-file id
        executable,     // the process's program = the entry's program
        windowClass,    // no entry: the windows of one WM_CLASS are one application
    };

    Source source = Source::windowClass;
    // What groups windows into one application: the desktop-file id, else the window class.
    std::string key;
    // The desktop-file id without ".desktop"; empty without an entry.
    std::string entryId;
    // The entry's file; empty without an entry.
    std::filesystem::path entryFile;
    std::string name;
    std::filesystem::path executable;

    bool hasEntry() const { return !entryFile.empty(); }
    bool operator==(const ApplicationIdentity&) const = default;
};

// Finds each window's desktop entry by the strongest evidence first: what the window says about
// itself, what the launcher recorded in the process, the sandbox, then the window class and
// finally the program that runs.
ApplicationIdentity matchApplication(const WindowFacts& window, const ProcessFacts& process,
                                     const DesktopEntryIndex& index);

} // namespace korvane
