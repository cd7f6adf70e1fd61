#include "Platform/ApplicationFoldersWatch.hpp"

#include <algorithm>

namespace korvane {
namespace {

// An installer writes its entries, renames them into place and updates the folder's caches within
// a moment: one reading after the burst has settled sees them all.
constexpr double settleDelay = 0.5;
// A folder that never settles (a home's configuration folder, written by many programs) still has
// its changes read this long after the first, instead of never.
constexpr double longestSettle = 2.0;
// Placing the watches again while folders keep being made ends here: each round follows at least
// one level that was made, and no applications folder is this deep below an existing one.
constexpr int placingRounds = 16;

bool isFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

QString text(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The nearest ancestor of `folder` that exists; empty when none does (a relative path).
std::filesystem::path nearestExistingAncestor(const std::filesystem::path& folder) {
    for (auto path = folder.parent_path(); !path.empty(); path = path.parent_path()) {
        if (isFolder(path)) {
            return path;
        }
        if (path == path.root_path()) {
            break;
        }
    }
    return {};
}

} // namespace

ApplicationFoldersWatch::ApplicationFoldersWatch(std::vector<std::filesystem::path> folders,
                                                 std::vector<std::filesystem::path> walked, Scheduler& loop,
                                                 std::function<void()> changed)
    : folders_(std::move(folders)), walked_(std::move(walked)), loop_(loop), changed_(std::move(changed)) {
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged,
                     [this](const QString& path) { folderChanged(path); });
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged,
                     [this](const QString&) { changeSettled(); });
    watchFolders();
}

void ApplicationFoldersWatch::follow(std::vector<std::filesystem::path> walked) {
    walked_ = std::move(walked);
    const bool madeSinceWalk = std::any_of(folders_.begin(), folders_.end(), [&](const auto& folder) {
        return isFolder(folder) && std::find(walked_.begin(), walked_.end(), folder) == walked_.end();
    });
    if (watchFolders() || madeSinceWalk) {
        changeSettled();
    }
}

std::vector<std::filesystem::path> ApplicationFoldersWatch::missingFolders() const {
    std::vector<std::filesystem::path> missing;
    std::copy_if(folders_.begin(), folders_.end(), std::back_inserter(missing),
                 [](const auto& folder) { return !isFolder(folder); });
    return missing;
}

std::vector<std::filesystem::path> ApplicationFoldersWatch::nearestAncestors() const {
    std::vector<std::filesystem::path> ancestors;
    for (const auto& folder : missing_) {
        ancestors.push_back(nearestExistingAncestor(folder));
    }
    return ancestors;
}

bool ApplicationFoldersWatch::watchFolders() {
    const auto before = missing_;
    for (int round = 0; round < placingRounds; ++round) {
        missing_ = missingFolders();
        const auto ancestors = nearestAncestors();
        applyWatches(ancestors);
        // A level made while the watches were placed told no watch: look again.
        if (missing_ == missingFolders() && ancestors == nearestAncestors()) {
            break;
        }
    }
    return std::any_of(before.begin(), before.end(), [](const auto& folder) { return isFolder(folder); });
}

void ApplicationFoldersWatch::applyWatches(const std::vector<std::filesystem::path>& ancestors) {
    QStringList wanted;
    const auto want = [&](const QString& path) {
        if (wanted.size() < folderLimit && !wanted.contains(path)) {
            wanted.push_back(path);
        }
    };
    for (const auto& folder : folders_) {
        if (isFolder(folder)) {
            want(text(folder));
        }
    }
    for (const auto& folder : walked_) {
        want(text(folder));
    }
    ancestors_.clear();
    for (const auto& ancestor : ancestors) {
        if (ancestor.empty()) {
            continue;
        }
        if (!wanted.contains(text(ancestor))) {
            ancestors_.push_back(text(ancestor));
        }
        want(text(ancestor));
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

void ApplicationFoldersWatch::folderChanged(const QString& path) {
    // An ancestor changes for many reasons; only a missing folder made (or a level on its way,
    // followed at once, before the next one is made) concerns the entries.
    if (ancestors_.contains(path) && !watchFolders()) {
        return;
    }
    changeSettled();
}

void ApplicationFoldersWatch::watchFiles(const std::vector<std::filesystem::path>& files) {
    if (const QStringList watched = watcher_.files(); !watched.isEmpty()) {
        watcher_.removePaths(watched);
    }
    QStringList present;
    for (const auto& file : files) {
        std::error_code error;
        if (std::filesystem::exists(file, error)) {
            present.push_back(text(file));
        }
    }
    if (!present.isEmpty()) {
        watcher_.addPaths(present);
    }
}

void ApplicationFoldersWatch::changeSettled() {
    const double now = loop_.uptime();
    if (burstBegan_ && now - *burstBegan_ >= longestSettle - settleDelay) {
        return; // the reading already waiting comes soon enough
    }
    if (!burstBegan_) {
        burstBegan_ = now;
    }
    pending_ = loop_.after(settleDelay, [this] {
        burstBegan_.reset();
        changed_();
    });
}

} // namespace korvane
