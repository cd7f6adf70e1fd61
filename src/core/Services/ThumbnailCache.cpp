#include "Services/ThumbnailCache.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/SharedInstance.hpp"

namespace korvane {

ThumbnailCache& ThumbnailCache::shared() {
    return SharedInstance<ThumbnailCache>::get();
}

std::unique_ptr<ThumbnailCache> ThumbnailCache::makeShared() {
    return std::make_unique<ThumbnailCache>();
}

void ThumbnailCache::store(std::uint32_t windowID, Image image, Date capturedAt) {
    while (cache_.count() >= maxEntries) {
        const std::uint32_t oldest = cache_.keys().front();
        cache_.removeValue(oldest);
        Logger::preview().debug("Evicted thumbnail for window %u (LRU).", oldest);
    }
    cache_.set(windowID, CachedThumbnail{std::move(image), capturedAt});
    Logger::preview().debug("Cached thumbnail for window %u. Cache size: %ld.", windowID,
                            static_cast<long>(cache_.count()));
}

} // namespace korvane
