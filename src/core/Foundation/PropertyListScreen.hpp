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

// libplist keeps a dictionary of more than 250 entries in a 4,096-bucket table, and writing a list
// puts every text, key and number in another: keys or values whose hashes collide make each
// insertion walk all of them before it, and each comparison runs along their common prefix. The
// values of a list (keys included, a value referenced twice counted twice), the entries of any one
// dictionary and the bytes of its texts and keys are bounded so that a list at every bound, all its
// texts colliding, still reads and writes in a blink; real preference files hold dozens.
inline constexpr std::uint64_t maxPropertyListValues = 2048;
inline constexpr std::uint64_t maxPropertyListDictionaryEntries = 512;
inline constexpr std::uint64_t maxPropertyListTextBytes = 512 << 10;
// libplist decodes each character reference of an XML text by moving the rest of the text down:
// the bytes so moved, over the whole list.
inline constexpr std::uint64_t maxPropertyListReferenceWork = 64 << 20;

// What part of a list costs once libplist has built it, measured against the bounds above.
struct PropertyListCost {
    // propertyListNodeCost a value, plus the bytes of each text and data value.
    std::uint64_t bytes = 0;
    std::uint64_t values = 0;
    // The bytes of each text and key.
    std::uint64_t textBytes = 0;

    // Adds `other` in; whether the sum is still within every bound.
    bool add(const PropertyListCost& other);
};

// One entry of a binary list's top dictionary: the object numbers of its key and value, and
// whether either reaches an object that cannot be read back as it was (a text with a NUL character
// or a UTF-16 surrogate out of its pair, on which libplist aborts or which it drops, or a set,
// which it reads as an array). Such an entry is never handed to libplist.
struct BinaryTopEntry {
    std::uint64_t key = 0;
    std::uint64_t value = 0;
    bool unreadableKey = false;
    bool unreadableValue = false;
};

// Property-list bytes that libplist may be handed.
struct ScreenedPropertyList {
    // The list as it came; for XML, with refused character references marked (see
    // screenXmlPropertyList).
    std::string bytes;
    bool binary = false;
    // For a binary list whose top object is a dictionary: its entries, so that each can be read
    // on its own.
    std::optional<std::vector<BinaryTopEntry>> binaryTopEntries;

    // Makes object `index` the top of the binary list, so that libplist reads it alone.
    void setBinaryTop(std::uint64_t index);
};

// Whether and how property-list bytes may be handed to libplist, which aborts on a string or key
// that holds a NUL character (its own assertions), recurses once per level of nesting while freeing,
// and copies an object once for every reference to it. A damaged or hostile list must be turned
// away before it sees it: nullopt for a NUL in an XML list, for a binary list whose top is no
// dictionary and which reaches an unreadable object (see BinaryTopEntry), for nesting deeper than
// maxPropertyListDepth, for a list past any of the bounds above as libplist would build it (sets
// counted as the arrays libplist makes of them), for a binary list whose trailer or offsets are
// unsound or whose objects form a cycle, and for XML that libplist would refuse outright.
std::optional<ScreenedPropertyList> screenPropertyList(const std::uint8_t* data, std::size_t size);

} // namespace korvane
