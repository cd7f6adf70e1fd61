#include "Platform/DesktopEntryCache.hpp"

namespace korvane {

const DesktopEntry* DesktopEntryCache::entry(const std::filesystem::path& path) {
    const auto& entry = kept_.value(path.string(), path, 0, [&] { return DesktopEntry::load(path); });
    return entry ? &*entry : nullptr;
}

} // namespace korvane
