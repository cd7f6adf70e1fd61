#include "Services/FileIconCache.hpp"

namespace korvane {

Image FileIconCache::icon(const std::filesystem::path& path, bool asApplication,
                          std::int64_t overrideRevision, const std::function<Image()>& resolve) {
    const std::string key = (asApplication ? "app:" : "file:") + path.string();
    return entries_.value(key, path, overrideRevision, resolve);
}

} // namespace korvane
