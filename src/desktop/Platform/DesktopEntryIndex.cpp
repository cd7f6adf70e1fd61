/*
 * Builds an in-memory index of desktop entries by walking applications folders, and looks entries
 * up by several keys. The walk turns each file's relative path into an id, drops ids already taken
 * or hidden, loads the rest and adds them to one list, with maps from each key to a position in
 * it. Folders must be walked in order of precedence, since the first entry to claim a key keeps
 * it. Files and walks given up on are only noted, and logged when a report is asked for.
 */
#include "Platform/DesktopEntryIndex.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/Text.hpp"

#include <QStandardPaths>
#include <algorithm>
#include <set>

namespace korvane {
namespace {

// Programs that run another file: the script they are given names the application.
const std::set<std::string, std::less<>> interpreters{"bash",   "java",    "mono",    "node", "perl",
                                                      "python", "python2", "python3", "ruby", "sh"};

std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

// For "env LANG=C python3 -u /opt/app/main.py", `at` passes env and LANG=C and stops at python3;
// as that is an interpreter, -u is passed too and the result is "main.py".
std::string DesktopEntryIndex::programName(const std::vector<std::string>& commandLine) {
    std::size_t at = 0;
    if (at < commandLine.size() && fileName(commandLine[at]) == "env") {
        ++at;
        while (at < commandLine.size() &&
               (commandLine[at].find('=') != std::string::npos || commandLine[at].starts_with('-'))) {
            ++at;
        }
    }
    if (at >= commandLine.size()) {
        return {};
    }
    std::string name = fileName(commandLine[at]);
    if (interpreters.contains(name)) {
        // The first argument that is not an option is the script.
        for (++at; at < commandLine.size(); ++at) {
            if (!commandLine[at].starts_with('-')) {
                return fileName(commandLine[at]);
            }
        }
        return {};
    }
    return name;
}

std::vector<std::filesystem::path> DesktopEntryIndex::standardFolders() {
    std::vector<std::filesystem::path> folders;
    for (const auto& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        folders.emplace_back(folder.toStdString());
    }
    return folders;
}

DesktopEntryIndex DesktopEntryIndex::load(const std::vector<std::filesystem::path>& applicationFolders) {
    DesktopEntryIndex index;
    for (const auto& folder : applicationFolders) {
        index.walk(folder);
    }
    return index;
}

void DesktopEntryIndex::walk(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return;
    }
    folders_.push_back(folder);
    std::size_t folders = 1;
    std::size_t names = 0;
    std::size_t entries = 0;
    bool cut = false;
    // Links are not followed, so a loop of them cannot hold the walk.
    for (std::filesystem::recursive_directory_iterator
             it(folder, std::filesystem::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        // Every name counts, whatever its kind. Reaching the bound ends the walk of this folder,
        // but entries already added stay in the index.
        if (++names > maxNamesPerFolder) {
            stoppedAt_.push_back(folder);
            return;
        }
        // Kept apart from `error`, which ends the loop: a name whose type cannot be read is passed
        // over and the walk goes on.
        std::error_code unreadable;
        if (it->is_directory(unreadable) && !it->is_symlink(unreadable)) {
            // depth() is 0 for names directly in the folder, so with maxDepth 8 a directory at
            // depth 6 is entered (7 < 8) and one at depth 7 is not. Only that subtree is left out;
            // its siblings are still walked.
            if (it.depth() + 1 >= static_cast<int>(maxDepth) || folders == maxFoldersPerFolder) {
                it.disable_recursion_pending();
                cut = true;
                continue;
            }
            ++folders;
            folders_.push_back(it->path());
            continue;
        }
        const auto& path = it->path();
        if (path.extension() != ".desktop" || !it->is_regular_file(unreadable)) {
            continue;
        }
        // "kde/konsole.desktop" below the folder becomes "kde/konsole", then "kde-konsole". Only
        // the last extension goes, so dots within an id stay.
        std::string id = path.lexically_relative(folder).replace_extension().string();
        std::replace(id.begin(), id.end(), '/', '-');
        if (byId_.contains(id) || hiddenIds_.contains(id)) {
            continue; // an earlier folder's entry of that id wins, also a hidden one
        }
        // Counted after ids already settled are dropped, but before loading, so unreadable and
        // hidden entries use up the bound too.
        if (++entries > maxEntriesPerFolder) {
            stoppedAt_.push_back(folder);
            return;
        }
        auto entry = DesktopEntry::load(path);
        if (!entry) {
            // The id is not recorded, so a later folder can still supply a readable entry for it.
            skipped_.push_back(path);
            continue;
        }
        if (entry->isHidden()) {
            // Hidden means deleted for this user: the id is gone from every later folder too.
            hiddenIds_.insert(std::move(id));
            continue;
        }
        add(std::move(id), std::move(*entry));
    }
    // Noted once, however many subtrees were left out.
    if (cut) {
        stoppedAt_.push_back(folder);
    }
}

void DesktopEntryIndex::report() const {
    for (const auto& path : skipped_) {
        Logger::dock().debug("Skipping desktop entry %s: not a readable application entry.", path.string());
    }
    for (const auto& path : stoppedAt_) {
        Logger::dock().notice("Stopped reading desktop entries under %s: more folders or files than an "
                              "applications folder holds.",
                              path.string());
    }
}

void DesktopEntryIndex::add(std::string id, DesktopEntry entry) {
    // The maps hold positions, not pointers, which stay right when items_ grows and moves its
    // elements. emplace leaves an existing key as it is: of two entries with the same WM class or
    // program, the one added first is found. Both arguments are moved from only at the end, after
    // every key has been taken from them.
    const std::size_t at = items_.size();
    byId_.emplace(id, at);
    byLowercaseId_.emplace(asciiLowercased(id), at);
    if (!entry.startupWMClass().empty()) {
        byWMClass_.emplace(entry.startupWMClass(), at);
    }
    byFile_.emplace(entry.location().lexically_normal().string(), at);
    if (const auto program = programName(entry.commandLine()); !program.empty()) {
        byProgram_.emplace(program, at);
    }
    items_.push_back({std::move(id), std::move(entry)});
}

const DesktopEntryIndex::Item*
DesktopEntryIndex::find(const std::map<std::string, std::size_t, std::less<>>& map,
                        std::string_view key) const {
    // Callers may pass on an empty result, such as programName() gives for a bare "env"; it
    // matches nothing.
    if (key.empty()) {
        return nullptr;
    }
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &items_[it->second];
}

const DesktopEntryIndex::Item* DesktopEntryIndex::byId(std::string_view id) const {
    return find(byId_, id);
}

const DesktopEntryIndex::Item* DesktopEntryIndex::byIdIgnoringCase(std::string_view id) const {
    return find(byLowercaseId_, asciiLowercased(id));
}

const DesktopEntryIndex::Item* DesktopEntryIndex::byStartupWMClass(std::string_view wmClass) const {
    return find(byWMClass_, wmClass);
}

// Normalized the same way as in add(), so "/a/./b.desktop" finds "/a/b.desktop". This works on the
// text alone: symbolic links are not resolved.
const DesktopEntryIndex::Item* DesktopEntryIndex::byFile(const std::filesystem::path& file) const {
    return find(byFile_, file.lexically_normal().string());
}

const DesktopEntryIndex::Item* DesktopEntryIndex::byProgram(std::string_view programName) const {
    return find(byProgram_, programName);
}

} // namespace korvane
