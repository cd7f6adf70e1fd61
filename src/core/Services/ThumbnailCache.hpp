#pragma once

#include "Foundation/Date.hpp"
#include "Foundation/OrderedDictionary.hpp"
#include "Platform/Image.hpp"

#include <cstdint>
#include <memory>

namespace korvane {

// Recently captured images of other applications' windows, by window number, least recently
// used first. Emptied whenever the running applications or the screen-recording status change,
// so no image outlives the window set it was taken from.
class ThumbnailCache {
public:
    struct CachedThumbnail {
        Image image;
        Date capturedAt;
    };

    // The cache never holds more than this many images after a store: thumbnails are small but a
    // busy desktop has hundreds of windows.
    static constexpr std::size_t maxEntries = 50;

    static ThumbnailCache& shared();
    static std::unique_ptr<ThumbnailCache> makeShared();

    // Keeps `image` as the window's newest thumbnail, evicting the least recently used first.
    void store(std::uint32_t windowID, Image image, Date capturedAt);
    const CachedThumbnail* cached(std::uint32_t windowID) const { return cache_.find(windowID); }

    // Drops that window's image.
    void invalidate(std::uint32_t windowID) { cache_.removeValue(windowID); }
    // Drops every image and the order of use; the next request for any window captures anew.
    void invalidateAll() { cache_.removeAll(); }

    std::size_t count() const { return cache_.count(); }

private:
    OrderedDictionary<std::uint32_t, CachedThumbnail> cache_;
};

} // namespace korvane
