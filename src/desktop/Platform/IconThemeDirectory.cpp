/*
 * Reads one folder's group into sizes and measures how far a wanted size lies from them. fromGroup
 * holds each number it reads within fixed bounds, and distance relies on these to multiply in int.
 */
#include "Platform/IconThemeDirectory.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace korvane {
namespace {

// No icon is drawn larger than this, nor at a larger scale: a theme's numbers past them are held
// there, so that a size times its scale never overflows.
constexpr int largestSize = 1 << 16;
// The largest product is (65536 + 65536) * 64 = 8388608, far within an int of 32 bits.
constexpr int largestScale = 64;

// The whole value has to be a number that an int holds: "48px", an empty value or one too large
// gives `fallback`, while a readable one out of range is clamped, "-5" to `low`.
int number(const std::map<std::string, std::string>& keys, const std::string& key, int fallback, int low,
           int high) {
    const auto it = keys.find(key);
    if (it == keys.end()) {
        return fallback;
    }
    const std::string& text = it->second;
    int read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (error != std::errc() || end != text.data() + text.size()) {
        return fallback;
    }
    return std::clamp(read, low, high);
}

} // namespace

IconThemeDirectory IconThemeDirectory::fromGroup(std::string path,
                                                 const std::map<std::string, std::string>& keys) {
    IconThemeDirectory d;
    d.path = std::move(path);
    const auto type = keys.find("Type");
    const std::string typeName = type == keys.end() ? std::string() : type->second;
    d.type = typeName == "Fixed" ? Type::fixed : (typeName == "Scalable" ? Type::scalable : Type::threshold);
    // Read before MinSize and MaxSize, which fall back to it.
    d.size = number(keys, "Size", 0, 0, largestSize);
    d.minSize = number(keys, "MinSize", d.size, 0, largestSize);
    d.maxSize = number(keys, "MaxSize", d.size, 0, largestSize);
    d.threshold = number(keys, "Threshold", 2, 0, largestSize);
    d.scale = number(keys, "Scale", 1, 1, largestScale);
    return d;
}

int IconThemeDirectory::distance(int side) const {
    switch (type) {
    case Type::fixed:
        return std::abs(size * scale - side);
    case Type::scalable:
        return side < minSize * scale ? minSize * scale - side
                                      : (side > maxSize * scale ? side - maxSize * scale : 0);
    case Type::threshold:
        break;
    }
    // With size 48, threshold 2 and scale 2 the folder holds 92 to 100, so that a side of 64 is 28
    // away.
    const int low = (size - threshold) * scale;
    const int high = (size + threshold) * scale;
    return side < low ? low - side : (side > high ? side - high : 0);
}

} // namespace korvane
