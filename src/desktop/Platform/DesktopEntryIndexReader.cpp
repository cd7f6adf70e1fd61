#include "Platform/DesktopEntryIndexReader.hpp"

namespace korvane {

DesktopEntryIndexReader::DesktopEntryIndexReader(std::vector<std::filesystem::path> folders, Scheduler& loop,
                                                 Completion completion)
    : folders_(std::move(folders))
    , loop_(loop)
    , completion_(std::make_shared<Completion>(std::move(completion)))
    , worker_([this] { work(); }) {}

DesktopEntryIndexReader::~DesktopEntryIndexReader() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void DesktopEntryIndexReader::read() {
    {
        const std::lock_guard lock(mutex_);
        wanted_ = true;
    }
    wake_.notify_one();
}

void DesktopEntryIndexReader::work() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || wanted_; });
            if (stopping_) {
                return;
            }
            wanted_ = false;
        }
        auto index = std::make_shared<DesktopEntryIndex>(DesktopEntryIndex::load(folders_));
        loop_.post([completion = std::weak_ptr(completion_), index] {
            if (const auto handBack = completion.lock()) {
                (*handBack)(std::move(*index));
            }
        });
    }
}

} // namespace korvane
