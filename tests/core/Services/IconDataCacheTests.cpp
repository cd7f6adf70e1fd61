#include "Services/IconDataCache.hpp"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// The cache is bounded: the least recently asked data goes first, past its count or its bytes, and
// data too large to share the bound is decoded but never kept.
TEST(IconDataCache, KeepsTheMostRecentlyAskedWithinItsBounds) {
    IconDataCache cache;
    std::size_t decodes = 0;
    const auto ask = [&](const Bytes& data) {
        cache.image(data, [&] {
            ++decodes;
            return std::optional<Image>();
        });
    };
    const auto data = [](std::size_t index, std::size_t size = 4) {
        Bytes bytes(size, 0);
        bytes[0] = static_cast<std::uint8_t>(index);
        bytes[1] = static_cast<std::uint8_t>(index >> 8);
        return bytes;
    };

    for (std::size_t i = 0; i <= IconDataCache::maxEntries; ++i) {
        ask(data(i));
        ask(data(0)); // asked again each time: always the most recent
    }
    EXPECT_EQ(decodes, IconDataCache::maxEntries + 1);
    ask(data(1)); // the least recently asked, pushed out by the last
    EXPECT_EQ(decodes, IconDataCache::maxEntries + 2);

    decodes = 0;
    const Bytes half = data(1000, IconDataCache::maxDataBytes / 2 + 1);
    ask(half);
    ask(data(1001, IconDataCache::maxDataBytes / 2 + 1)); // the two do not fit together
    ask(half);
    EXPECT_EQ(decodes, 3U) << "the bytes kept stay within the bound";
    const Bytes huge = data(1002, IconDataCache::maxDataBytes + 1);
    ask(huge);
    ask(huge);
    EXPECT_EQ(decodes, 5U);
}

} // namespace
} // namespace korvane
