/*
 * The kind of item is prefixed to its path to form the key, so "app:/x" and "file:/x" are separate
 * entries of one FileStampCache.
 */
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

bool FileIconCache::isCurrent(const std::filesystem::path& path, bool asApplication,
                              std::int64_t overrideRevision, const Image& shown) const {
    const std::string kept = key(path, asApplication);
    const Image* icon = entries_.find(kept);
    // Equality alone is not enough: the kept icon can equal `shown` and still be stale, so both
    // are checked.
    return icon == nullptr || (*icon == shown && !entries_.isStale(kept, path, overrideRevision));
}

} // namespace korvane
