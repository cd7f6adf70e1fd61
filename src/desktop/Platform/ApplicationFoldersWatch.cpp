#include "Platform/ApplicationFoldersWatch.hpp"

#include <algorithm>

namespace korvane {
namespace {

// An installer writes its entries, renames them into place and updates the folder's caches within
// a moment: one reading after the burst has settled sees them all.
constexpr double settleDelay = 0.5;
// Folders watched at most: the applications folders hold a few subfolders; a tree of thousands is
// no application folder, and each watch takes one of the user's limited inotify watches.
constexpr qsizetype folderLimit = 256;

bool isFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

QString text(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

ApplicationFoldersWatch::ApplicationFoldersWatch(std::vector<std::filesystem::path> folders, Scheduler& loop,
                                                 std::function<void()> changed)
    : folders_(std::move(folders)), loop_(loop), changed_(std::move(changed)) {
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged,
                     [this](const QString& path) { folderChanged(path); });
    watchFolders();
}

void ApplicationFoldersWatch::watchFolders() {
    QStringList wanted;
    const auto want = [&](const QString& path) {
        if (wanted.size() < folderLimit && !wanted.contains(path)) {
            wanted.push_back(path);
        }
    };
    QStringList parents;
    for (const auto& folder : folders_) {
        if (!isFolder(folder)) {
            // Its parent tells when it is made.
            if (isFolder(folder.parent_path())) {
                parents.push_back(text(folder.parent_path()));
            }
            continue;
        }
        want(text(folder));
        // Links are not followed, as the entries are read.
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator
                 it(folder, std::filesystem::directory_options::skip_permission_denied, error),
             end;
             !error && it != end; it.increment(error)) {
            std::error_code unreadable;
            if (it->is_directory(unreadable) && !it->is_symlink(unreadable)) {
                want(text(it->path()));
            }
        }
    }
    parents_.clear();
    for (const auto& parent : parents) {
        if (!wanted.contains(parent)) {
            parents_.push_back(parent);
        }
        want(parent);
    }
    const QStringList current = watcher_.directories();
    QStringList gone;
    for (const auto& path : current) {
        if (!wanted.contains(path)) {
            gone.push_back(path);
        }
    }
    if (!gone.isEmpty()) {
        watcher_.removePaths(gone);
    }
    QStringList added;
    for (const auto& path : wanted) {
        if (!current.contains(path)) {
            added.push_back(path);
        }
    }
    if (!added.isEmpty()) {
        watcher_.addPaths(added);
    }
}

bool ApplicationFoldersWatch::anyMissingFolderMade() const {
    return std::any_of(folders_.begin(), folders_.end(), [&](const auto& folder) {
        return parents_.contains(text(folder.parent_path())) && isFolder(folder);
    });
}

void ApplicationFoldersWatch::folderChanged(const QString& path) {
    if (parents_.contains(path) && !anyMissingFolderMade()) {
        return;
    }
    pending_ = loop_.after(settleDelay, [this] {
        watchFolders();
        changed_();
    });
}

} // namespace korvane
