#pragma once

#include "Platform/DesktopEntry.hpp"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Every application desktop entry installed for this user, read once and looked up by what a
// window can say about itself: its desktop-file id, the WM_CLASS the entry declares, the file it
// was started from or the program its command line runs.
class DesktopEntryIndex {
public:
    struct Item {
        // The desktop-file id without ".desktop" ("org.example.Editor", "kde-konsole").
        std::string id;
        DesktopEntry entry;
    };

    // What one walk of an applications folder goes through at most: folders (itself included)
    // and their depth, names of any kind, and desktop entries read. A folder of applications holds
    // a few subfolders and some hundreds of entries; a tree past these is no applications folder,
    // and the walk stops there instead of holding its thread for seconds.
    static constexpr std::size_t maxFoldersPerFolder = 256;
    static constexpr std::size_t maxDepth = 8;
    static constexpr std::size_t maxNamesPerFolder = 20000;
    static constexpr std::size_t maxEntriesPerFolder = 5000;

    DesktopEntryIndex() = default;
    // Reads the entries under each folder (subfolders name ids with '-'), each from its first
    // DesktopEntry::maxBytes, within the bounds above; for one id the entry in the earlier
    // folder wins, and a hidden one there removes the id. Malformed or hidden entries are skipped. Logs
    // nothing, so any thread may call it: report() tells what it skipped.
    static DesktopEntryIndex load(const std::vector<std::filesystem::path>& applicationFolders);
    // Logs the entries skipped as unreadable (debug) and where a walk stopped at its bounds.
    void report() const;
    // The folders walked: each applications folder that exists and the subfolders gone through.
    const std::vector<std::filesystem::path>& folders() const { return folders_; }
    // "$XDG_DATA_HOME/applications", then "applications" in each of $XDG_DATA_DIRS.
    static std::vector<std::filesystem::path> standardFolders();

    const Item* byId(std::string_view id) const;
    // The id compared without regard to ASCII case.
    const Item* byIdIgnoringCase(std::string_view id) const;
    const Item* byStartupWMClass(std::string_view wmClass) const;
    const Item* byFile(const std::filesystem::path& file) const;
    // The entry whose command line runs a program of that file name.
    const Item* byProgram(std::string_view programName) const;
    std::size_t size() const { return items_.size(); }
    // Every entry, in the order the folders were read.
    const std::vector<Item>& items() const { return items_; }

    // The file name of the program a command line really runs: past "env" and its variables,
    // and past an interpreter to its script. Empty when there is none.
    static std::string programName(const std::vector<std::string>& commandLine);

private:
    const Item* find(const std::map<std::string, std::size_t, std::less<>>& map, std::string_view key) const;
    void walk(const std::filesystem::path& folder);
    void add(std::string id, DesktopEntry entry);

    std::vector<Item> items_;
    std::map<std::string, std::size_t, std::less<>> byId_, byLowercaseId_, byWMClass_, byFile_, byProgram_;
    std::set<std::string, std::less<>> hiddenIds_;
    std::vector<std::filesystem::path> folders_;
    std::vector<std::filesystem::path> skipped_;
    std::vector<std::filesystem::path> stoppedAt_;
};

} // namespace korvane
