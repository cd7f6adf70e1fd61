/*
 * Finds a decoded image by comparing the whole data, in a list ordered by last use. A hit moves to
 * the front; a miss is decoded, put in front, and entries drop off the back until both bounds
 * hold.
 */
#include "Services/IconDataCache.hpp"

#include <algorithm>

namespace korvane {

std::optional<Image> IconDataCache::image(const Bytes& data,
                                          const std::function<std::optional<Image>()>& decode) {
    const auto kept = std::find_if(entries_.begin(), entries_.end(),
                                   [&](const Entry& entry) { return entry.data == data; });
    if (kept != entries_.end()) {
        entries_.splice(entries_.begin(), entries_, kept);
        return kept->image;
    }
    std::optional<Image> image = decode();
    if (data.size() > maxDataBytes) {
        return image; // not kept: it alone would push out every other
    }
    entries_.push_front(Entry{data, image});
    dataBytes_ += data.size();
    while (entries_.size() > maxEntries || dataBytes_ > maxDataBytes) {
        dataBytes_ -= entries_.back().data.size();
        entries_.pop_back();
    }
    return image;
}

void IconDataCache::forgetPending() {
    std::erase_if(entries_, [this](const Entry& entry) {
        // Only an image that is present but empty is pending; nullopt is a settled answer and
        // stays kept.
        const bool pending = entry.image && entry.image->isEmpty();
        if (pending) {
            dataBytes_ -= entry.data.size();
        }
        return pending;
    });
}

} // namespace korvane
