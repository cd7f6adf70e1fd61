#pragma once

#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Scheduler.hpp"
#include "Platform/DesktopEntry.hpp"
#include "Platform/DetachedWorker.hpp"
#include "Platform/OutsideFileReader.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace korvane {

// Desktop entries read from their files, each kept until its file changes: every layout of a dock
// asks for the names of the applications on it. A dock may name an entry anywhere, on a file system
// that never answers: each is read by the reader process, asked from a worker, so the main loop
// never opens one. Until the first reading of a file has come there is no entry for it.
class DesktopEntryCache {
public:
    // Readings are handed back on `loop`; `arrived` is called after each, on the loop.
    DesktopEntryCache(Scheduler& loop, std::shared_ptr<OutsideFileReader> reader,
                      std::function<void()> arrived);
    DesktopEntryCache(const DesktopEntryCache&) = delete;
    DesktopEntryCache& operator=(const DesktopEntryCache&) = delete;

    // The entry in that file as last read, as DesktopEntry::load reads it; nullptr when there is
    // none or none was read yet. A file changed since is read again meanwhile. Valid until the next
    // call.
    const DesktopEntry* entry(const std::filesystem::path& path);
    // Whether the file's first reading is still under way.
    bool isReading(const std::filesystem::path& path) const;
    // Reads the entry in that file as it is now; `completion` gets it (nullopt: there is none) on the
    // loop, unless this cache is gone by then.
    void readNow(const std::filesystem::path& path,
                 std::function<void(std::optional<DesktopEntry>)> completion);

private:
    using Stamp = std::optional<std::filesystem::file_time_type>;
    struct Kept {
        Stamp stamp;
        std::optional<DesktopEntry> entry;
        bool read = false;
        bool reading = false;
    };
    void read(const std::filesystem::path& path, Stamp stamp);
    // Reads the file on the worker and hands its entry to `done` on the loop, while this cache lives.
    template <class Done> void readThen(const std::filesystem::path& path, Done done);

    std::shared_ptr<OutsideFileReader> reader_;
    std::function<void()> arrived_;
    std::map<std::filesystem::path, Kept> kept_;
    LifetimeToken<DesktopEntryCache> lifetime_{this};
    // Last, so that it goes first: nothing is handed back once the rest is gone.
    DetachedWorker worker_;
};

} // namespace korvane
