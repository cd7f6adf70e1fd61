#include "Platform/DesktopEntryIndexReader.hpp"

namespace korvane {

DesktopEntryIndexReader::DesktopEntryIndexReader(std::vector<std::filesystem::path> folders, Scheduler& loop,
                                                 Completion completion)
    : folders_(std::move(folders)), completion_(std::move(completion)), worker_(loop) {}

void DesktopEntryIndexReader::read() {
    if (queued_->exchange(true)) {
        return;
    }
    worker_.run([this, folders = folders_, queued = queued_]() -> DetachedWorker::HandBack {
        queued->store(false);
        auto index = std::make_shared<DesktopEntryIndex>(DesktopEntryIndex::load(folders));
        // Runs on the loop only while the worker, and so this object, still exists.
        return [this, index] { completion_(std::move(*index)); };
    });
}

} // namespace korvane
