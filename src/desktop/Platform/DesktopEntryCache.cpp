/*
 * Answers lookups of desktop entries from memory and refreshes them in the background. Each lookup
 * compares the file's modification time with the kept one, and a difference starts a reading on
 * the worker while the older entry goes on being returned. The result comes back on the loop,
 * replaces the kept record and calls the arrived callback.
 */
#include "Platform/DesktopEntryCache.hpp"

#include "Foundation/FileTimeBatch.hpp"

#include <utility>

namespace korvane {

DesktopEntryCache::DesktopEntryCache(Scheduler& loop, std::shared_ptr<OutsideFileReader> reader,
                                     std::function<void()> arrived)
    : reader_(std::move(reader)), arrived_(std::move(arrived)), worker_(loop) {}

const DesktopEntry* DesktopEntryCache::entry(const std::filesystem::path& path) {
    const Stamp stamp = FileTimeBatch::modified(path);
    Kept& kept = kept_[path];
    // A reading that yields no entry still sets `read`, so the file is not tried again until its
    // stamp changes.
    if (!kept.reading && (!kept.read || kept.stamp != stamp)) {
        read(path, stamp);
    }
    return kept.entry ? &*kept.entry : nullptr;
}

bool DesktopEntryCache::isReading(const std::filesystem::path& path) const {
    const auto it = kept_.find(path);
    return it != kept_.end() && it->second.reading && !it->second.read;
}

template <class Done> void DesktopEntryCache::readThen(const std::filesystem::path& path, Done done) {
    worker_.run([reader = reader_, path,
                 done = lifetime_.guard(std::move(done))]() mutable -> DetachedWorker::HandBack {
        auto text = reader->readBytes(path, DesktopEntry::maxBytes + 1);
        auto entry = text.outcome == OutsideFileReader::Outcome::done
                         ? DesktopEntry::parseStart(std::move(text.bytes), path)
                         : std::nullopt;
        return [done = std::move(done), entry = std::move(entry)]() mutable { done(std::move(entry)); };
    });
}

void DesktopEntryCache::read(const std::filesystem::path& path, Stamp stamp) {
    kept_[path].reading = true;
    readThen(path, [path, stamp](DesktopEntryCache& self, std::optional<DesktopEntry> entry) {
        // The stamp was taken before the reading began: a file changed in between shows another
        // time at the next entry() and is read again.
        self.kept_[path] = {stamp, std::move(entry), true, false};
        self.arrived_();
    });
}

// Leaves kept_ and arrived_ alone, so entry() does not see what was read here.
void DesktopEntryCache::readNow(const std::filesystem::path& path,
                                std::function<void(std::optional<DesktopEntry>)> completion) {
    readThen(path,
             [completion = std::move(completion)](DesktopEntryCache&, std::optional<DesktopEntry> entry) {
                 completion(std::move(entry));
             });
}

} // namespace korvane
