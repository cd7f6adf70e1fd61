#include "Platform/DesktopEntryCache.hpp"

namespace korvane {

const DesktopEntry* DesktopEntryCache::entry(const std::filesystem::path& path) {
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error) {
        kept_.erase(path);
        return nullptr;
    }
    auto it = kept_.find(path);
    if (it == kept_.end() || it->second.modified != modified) {
        it = kept_.insert_or_assign(path, Kept{modified, DesktopEntry::load(path)}).first;
    }
    return it->second.entry ? &*it->second.entry : nullptr;
}

} // namespace korvane
