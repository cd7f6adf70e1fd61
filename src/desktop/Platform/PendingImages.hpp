#pragma once

#include <QImage>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace korvane {

// Images asked for on the main loop and read elsewhere, or worked out once: each key is read once
// and kept, up to a bound of bytes and of keys, past which what has arrived is let go all at once
// (the sizes that windows and magnification no longer draw do not pile up). A key still being read
// answers that it is not known yet. Main loop only.
template <class Key> class PendingImages {
public:
    PendingImages(qsizetype maxBytes, std::size_t maxImages) : maxBytes_(maxBytes), maxImages_(maxImages) {}

    // The image kept for `key` (a null image: there is none); nullopt while it is being read. A key
    // not asked about before is handed to `read`, which begins reading it; arrived() takes what it
    // read.
    std::optional<QImage> get(const Key& key, const std::function<void()>& read) {
        if (const auto found = kept_.find(key); found != kept_.end()) {
            return found->second;
        }
        kept_.emplace(key, std::nullopt);
        read();
        return *find(key);
    }
    // The image kept for `key`, as get() gives it, when it was asked about; nullptr when not.
    const std::optional<QImage>* find(const Key& key) const {
        const auto found = kept_.find(key);
        return found == kept_.end() ? nullptr : &found->second;
    }
    // What was read for `key`.
    void arrived(const Key& key, QImage image) {
        if (bytes_ > maxBytes_ || kept_.size() >= maxImages_) {
            // Keys still being read stay, so that what arrives for them is kept.
            std::erase_if(kept_, [](const auto& entry) { return entry.second.has_value(); });
            bytes_ = 0;
        }
        bytes_ += image.sizeInBytes();
        kept_.insert_or_assign(key, std::optional(std::move(image)));
    }

private:
    qsizetype maxBytes_;
    std::size_t maxImages_;
    std::map<Key, std::optional<QImage>> kept_;
    qsizetype bytes_ = 0;
};

} // namespace korvane
