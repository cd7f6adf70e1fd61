#pragma once

#include "Foundation/FileStampCache.hpp"
#include "Platform/Image.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace korvane {

// Keeps the icon resolved for each application or file, so repaints and docks that show the same
// file share one lookup. An application and a plain file at one path are kept apart: only the
// application takes an icon override. An icon is resolved again when its file is modified or when the icon
// overrides change (their revision moves on). The override store keeps the one cache.
class FileIconCache {
public:
    // The cached icon for `path` shown as an application or as a file, or the one `resolve` gives
    // when there is none for this modification time and override revision.
    Image icon(const std::filesystem::path& path, bool asApplication, std::int64_t overrideRevision,
               const std::function<Image()>& resolve);
    // Whether `shown`, an icon this cache gave for `path`, is the one it gives now: false once the
    // file or the overrides changed since, also when another caller has already resolved the new
    // icon. True while none was resolved yet.
    bool isCurrent(const std::filesystem::path& path, bool asApplication, std::int64_t overrideRevision,
                   const Image& shown) const;

private:
    FileStampCache<Image> entries_;
};

} // namespace korvane
