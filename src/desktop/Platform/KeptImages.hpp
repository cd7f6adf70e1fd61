#pragma once

#include <QImage>
#include <cstddef>
#include <map>
#include <utility>

namespace korvane {

// Images read once per key (a name, a size, a theme), kept up to a bound of bytes and of keys, then
// let go all at once, as Qt's own pixmap cache would: what is drawn again is not read again, and the
// sizes that windows and magnification no longer draw do not pile up. Main loop only.
template <class Key> class KeptImages {
public:
    KeptImages(qsizetype maxBytes, std::size_t maxImages) : maxBytes_(maxBytes), maxImages_(maxImages) {}

    // The image kept for `key`, else what `read` gives, kept from now on (a null image too).
    template <class Read> QImage get(Key key, Read&& read) {
        if (const auto found = kept_.find(key); found != kept_.end()) {
            return found->second;
        }
        if (bytes_ > maxBytes_ || kept_.size() >= maxImages_) {
            kept_.clear();
            bytes_ = 0;
        }
        const QImage& image = kept_.emplace(std::move(key), std::forward<Read>(read)()).first->second;
        bytes_ += image.sizeInBytes();
        return image;
    }

private:
    qsizetype maxBytes_;
    std::size_t maxImages_;
    std::map<Key, QImage> kept_;
    qsizetype bytes_ = 0;
};

} // namespace korvane
