#pragma once

#include "Foundation/Scheduler.hpp"
#include "Platform/DesktopEntryIndex.hpp"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace korvane {

// Reads the desktop entries again on one worker thread of its own and hands the whole index back
// on the main loop: a walk of the applications folders and the reading of their entries take
// their time on a full system and on any disk, and the loop must not stop for them. The worker
// touches nothing but the folders' paths it was given and the index it builds.
class DesktopEntryIndexReader {
public:
    using Completion = std::function<void(DesktopEntryIndex)>;

    // Each index read from `folders` reaches `completion` on `loop`, which must outlive this object.
    DesktopEntryIndexReader(std::vector<std::filesystem::path> folders, Scheduler& loop,
                            Completion completion);
    DesktopEntryIndexReader(const DesktopEntryIndexReader&) = delete;
    DesktopEntryIndexReader& operator=(const DesktopEntryIndexReader&) = delete;
    // Waits for a reading under way (its walk is bounded); its index is never handed back.
    ~DesktopEntryIndexReader();

    // Reads the entries again. Asked while a reading is under way, it reads once more after it,
    // so the last index handed back saw every change asked about.
    void read();

private:
    void work();

    const std::vector<std::filesystem::path> folders_;
    Scheduler& loop_;
    // Held by the posted hand-backs only weakly: gone with this object, they hand nothing back.
    std::shared_ptr<Completion> completion_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace korvane
