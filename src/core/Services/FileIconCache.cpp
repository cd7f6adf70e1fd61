#include "Services/FileIconCache.hpp"

namespace korvane {

namespace {

std::string key(const std::filesystem::path& path, bool asApplication) {
    return (asApplication ? "app:" : "file:") + path.string();
}

} // namespace

Image FileIconCache::icon(const std::filesystem::path& path, bool asApplication,
                          std::int64_t overrideRevision, const std::function<Image()>& resolve) {
    return entries_.value(key(path, asApplication), path, overrideRevision, resolve);
}

bool FileIconCache::isStale(const std::filesystem::path& path, bool asApplication,
                            std::int64_t overrideRevision) const {
    return entries_.isStale(key(path, asApplication), path, overrideRevision);
}

} // namespace korvane
