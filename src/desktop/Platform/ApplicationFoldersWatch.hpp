#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Scheduler.hpp"

#include <QFileSystemWatcher>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <vector>

namespace korvane {

// Follows the folders desktop entries are installed in: once entries have come, gone or been
// replaced in one of them or in a subfolder, or a folder that was missing has appeared beside its
// parent, `changed` runs, once for a burst of changes.
class ApplicationFoldersWatch {
public:
    ApplicationFoldersWatch(std::vector<std::filesystem::path> folders, Scheduler& loop,
                            std::function<void()> changed);
    ApplicationFoldersWatch(const ApplicationFoldersWatch&) = delete;
    ApplicationFoldersWatch& operator=(const ApplicationFoldersWatch&) = delete;

private:
    // Watches each folder and its subfolders, or the parent of a folder that does not exist yet.
    void watchFolders();
    void folderChanged(const QString& path);
    bool anyMissingFolderMade() const;

    std::vector<std::filesystem::path> folders_;
    Scheduler& loop_;
    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    // Watched only for a missing folder in them: their other changes say nothing of entries.
    QStringList parents_;
    Cancellable pending_;
};

} // namespace korvane
