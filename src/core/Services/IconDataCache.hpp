#pragma once

#include "Foundation/Base64.hpp"
#include "Platform/Image.hpp"

#include <cstddef>
#include <functional>
#include <list>
#include <optional>

namespace korvane {

// Keeps the images decoded from icon data that items hold as their own, so that every view of the
// same data (the dock's cell, the preview popover, the editor's row, a stack's grid) shares one
// decode, and data that holds no image within the bound is not decoded again at each repaint. The
// most recently asked are kept; the override store keeps the one cache.
class IconDataCache {
public:
    // At most this many images and this many bytes of data are kept: a dock's own icons are a few
    // kilobytes each, and the views ask for the same few again and again.
    static constexpr std::size_t maxEntries = 64;
    static constexpr std::size_t maxDataBytes = 32 * 1024 * 1024;

    // The image kept for `data`, or the one `decode` gives (nullopt: none) when none is kept.
    std::optional<Image> image(const Bytes& data, const std::function<std::optional<Image>()>& decode);
    // Forgets the empty images kept for data the platform was still reading: asked again, they
    // are decoded again.
    void forgetPending();

private:
    struct Entry {
        Bytes data;
        std::optional<Image> image;
    };
    std::list<Entry> entries_; // the most recently asked first
    std::size_t dataBytes_ = 0;
};

} // namespace korvane
