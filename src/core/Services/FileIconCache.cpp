#include "Services/FileIconCache.hpp"

#include <system_error>

namespace korvane {
namespace {

// A path that cannot be read (gone, or never a real file) has no time; it matches only itself.
std::optional<std::filesystem::file_time_type> modificationTime(const std::filesystem::path& path) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    return error ? std::nullopt : std::optional(time);
}

} // namespace

Image FileIconCache::icon(const std::filesystem::path& path, bool asApplication,
                          std::int64_t overrideRevision, const std::function<Image()>& resolve) {
    const auto modified = modificationTime(path);
    const std::string key = (asApplication ? "app:" : "file:") + path.string();
    const auto found = entries_.find(key);
    if (found != entries_.end() && found->second.modified == modified &&
        found->second.overrideRevision == overrideRevision) {
        return found->second.image;
    }
    Image image = resolve();
    entries_.insert_or_assign(key, Entry{modified, overrideRevision, image});
    return image;
}

} // namespace korvane
