#pragma once

#include "Foundation/Scheduler.hpp"
#include "Platform/DesktopEntryIndex.hpp"
#include "Platform/DetachedWorker.hpp"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace korvane {

// Reads the desktop entries on a worker thread of its own and hands the whole index back on the
// main loop: a walk of the applications folders and the reading of their entries take their time
// on a full system and on any disk, and an entry on a file system that never answers holds its
// reading for good. The loop never waits for a reading, not even at quit. The worker touches
// nothing but the folders' paths it was given and the index it builds.
class DesktopEntryIndexReader {
public:
    using Completion = std::function<void(DesktopEntryIndex)>;

    // Each index read from `folders` reaches `completion` on `loop`, which must outlive this object.
    DesktopEntryIndexReader(std::vector<std::filesystem::path> folders, Scheduler& loop,
                            Completion completion);
    DesktopEntryIndexReader(const DesktopEntryIndexReader&) = delete;
    DesktopEntryIndexReader& operator=(const DesktopEntryIndexReader&) = delete;

    // Reads the entries again. Asked while a reading is under way, it reads once more after it,
    // so the last index handed back saw every change asked about.
    void read();

private:
    const std::vector<std::filesystem::path> folders_;
    Completion completion_;
    // Whether a reading is asked for and not yet begun: asks until it begins are answered by it.
    std::shared_ptr<std::atomic<bool>> queued_ = std::make_shared<std::atomic<bool>>(false);
    // Last, so that it goes first: nothing is handed back once the rest of this object is gone.
    DetachedWorker worker_;
};

} // namespace korvane
