#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

// Deeper nesting than any preference file reaches.
inline constexpr int maxPropertyListDepth = 128;

// Far more than any preference file expands to: the bytes of every text and data value plus
// propertyListNodeCost for each value, with a value referenced twice counted twice (libplist copies
// it each time), small enough to build in a blink.
inline constexpr std::uint64_t maxPropertyListExpandedBytes = 16 << 20;
// What a value takes once built, besides its text or data: libplist's node and ours.
inline constexpr std::uint64_t propertyListNodeCost = 64;

// Property-list bytes that libplist may be handed.
struct ScreenedPropertyList {
    // The list as it came; for XML, with refused character references marked (see
    // screenXmlPropertyList).
    std::string bytes;
    bool binary = false;
    // For a binary list whose top object is a dictionary: the object number of each entry's key
    // and value, so that each can be read on its own.
    std::optional<std::vector<std::pair<std::uint64_t, std::uint64_t>>> binaryTopEntries;

    // Makes object `index` the top of the binary list, so that libplist reads it alone.
    void setBinaryTop(std::uint64_t index);
};

// Whether and how property-list bytes may be handed to libplist, which aborts on a string or key
// that holds a NUL character (its own assertions), recurses once per level of nesting while freeing,
// and copies an object once for every reference to it. A damaged or hostile list must be turned
// away before it sees it: nullopt for a NUL in an XML list or in a binary list's strings (and for a
// binary UTF-16 string with a surrogate out of its pair, which libplist drops), for nesting
// deeper than maxPropertyListDepth or an expansion past maxPropertyListExpandedBytes as libplist
// would build it, for a binary list whose trailer or offsets are unsound or whose objects form a
// cycle, and for XML that libplist would refuse outright.
std::optional<ScreenedPropertyList> screenPropertyList(const std::uint8_t* data, std::size_t size);

} // namespace korvane
