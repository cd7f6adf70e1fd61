#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Scheduler.hpp"

#include <QFileSystemWatcher>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace korvane {

// Follows the folders desktop entries and the MIME applications lists are kept in: once files have
// come, gone or been replaced in one of them or in a subfolder, a file followed has been written, or
// a folder that was missing has been made, `changed` runs, once for a burst of changes. A folder
// that does not exist yet is followed through its nearest existing ancestor, however many levels
// are missing (a fresh home has no ".local").
class ApplicationFoldersWatch {
public:
    // Each folder is watched, or its nearest existing ancestor while it is missing; `walked` are
    // the subfolders to watch as well, from the last walk through the folders.
    ApplicationFoldersWatch(std::vector<std::filesystem::path> folders,
                            std::vector<std::filesystem::path> walked, Scheduler& loop,
                            std::function<void()> changed);
    ApplicationFoldersWatch(const ApplicationFoldersWatch&) = delete;
    ApplicationFoldersWatch& operator=(const ApplicationFoldersWatch&) = delete;

    // A new walk went through these folders: they are watched from now on. A folder made since the
    // walk began is a change.
    void follow(std::vector<std::filesystem::path> walked);
    // Follows writes in place to these files too, which change no folder; placed anew, so that a
    // file replaced since the last call is followed as it is now. Missing ones are left out.
    void watchFiles(const std::vector<std::filesystem::path>& files);

    // Folders watched at most: the applications folders hold a few subfolders, and each watch
    // takes one of the user's limited inotify watches.
    static constexpr qsizetype folderLimit = 256;

private:
    // Watches the walked folders and the nearest existing ancestor of each missing folder, until
    // what exists stays the same from before the watches were placed to after. True when a folder
    // that was missing has been made.
    bool watchFolders();
    void applyWatches(const std::vector<std::filesystem::path>& ancestors);
    std::vector<std::filesystem::path> missingFolders() const;
    std::vector<std::filesystem::path> nearestAncestors() const;
    void folderChanged(const QString& path);
    void changeSettled();

    std::vector<std::filesystem::path> folders_;
    std::vector<std::filesystem::path> walked_;
    Scheduler& loop_;
    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    // The folders missing when the watches were last placed, and the ancestors watched for them:
    // an ancestor's other changes say nothing of entries.
    std::vector<std::filesystem::path> missing_;
    QStringList ancestors_;
    Cancellable pending_;
    // When the burst that `pending_` waits out began; nullopt when none is pending.
    std::optional<double> burstBegan_;
};

} // namespace korvane
