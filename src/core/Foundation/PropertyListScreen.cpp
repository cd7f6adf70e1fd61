#include "Foundation/PropertyListScreen.hpp"

#include "Foundation/XmlPropertyListScreen.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace korvane {
namespace {

// The binary format: objects addressed through an offset table described by a 32-byte trailer.
// Only the objects reached from the top are measured and kept track of, and they are bounded by the
// values a list may hold, so the screen's time follows the file and its memory stays small whatever
// count of objects the trailer claims.
class BinaryList {
public:
    BinaryList(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool isSafe() {
        if (size_ < 8 + 32) {
            return false; // too short to hold a trailer
        }
        const std::uint8_t* trailer = data_ + size_ - 32;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        const auto count = bigEndian(trailer + 8, 8);
        const auto top = bigEndian(trailer + 16, 8);
        tableOffset_ = bigEndian(trailer + 24, 8);
        if (offsetSize_ == 0 || offsetSize_ > 8 || refSize_ == 0 || refSize_ > 8 || count == 0 ||
            top >= count || tableOffset_ >= size_ - 32 || (size_ - 32 - tableOffset_) / offsetSize_ < count) {
            // No list written soundly has such a trailer, and libplist accepts some of them (a
            // reference size above 8), so none is left for it to judge.
            return false;
        }
        count_ = count;
        return objectsLieInTheFile() && walkIsBounded(top) &&
               (topIsDictionary(top) || !reached_.at(top).reachesUnreadable);
    }

    // The entries of the top object when it is a dictionary, which libplist never reads as a whole
    // when each entry is read on its own: so its checks of the object are made here. Nullopt for any
    // other top object, and for a dictionary whose references reach into the offset table.
    std::optional<std::vector<BinaryTopEntry>> topEntries(std::uint64_t top) const {
        if (!topIsDictionary(top)) {
            return std::nullopt;
        }
        const Container dictionary = *containerAt(top);
        const std::uint64_t half = dictionary.references / 2;
        std::vector<BinaryTopEntry> entries;
        for (std::uint64_t i = 0; i < half; ++i) {
            const std::uint64_t key = reference(dictionary, i);
            const std::uint64_t value = reference(dictionary, half + i);
            entries.push_back({.key = key,
                               .value = value,
                               .unreadableKey = reached_.at(key).reachesUnreadable,
                               .unreadableValue = reached_.at(value).reachesUnreadable});
        }
        return entries;
    }

    std::uint64_t top() const { return bigEndian(data_ + size_ - 32 + 16, 8); }

private:
    // The references an array, set or dictionary object holds (a dictionary's keys, then its
    // values), from where they start; none for any other object.
    struct Container {
        std::uint64_t references = 0;
        std::size_t start = 0;
        // An array, set or dictionary, empty or not: a level of nesting.
        bool isLevel = false;
    };

    // What is known of an object reached from the top.
    struct Reached {
        // Still being measured: met again, it closes a cycle.
        bool pending = true;
        // The levels below it, itself included: the longest chain of containers.
        int depth = 0;
        // What it costs with every object it references, one referenced twice counted twice.
        PropertyListCost cost;
        // Whether it is, or references however deeply, an object that cannot be read back as it was.
        bool reachesUnreadable = false;
    };

    bool topIsDictionary(std::uint64_t top) const {
        const auto offset = objectOffset(top);
        if (!offset || *offset >= tableOffset_ || data_[*offset] >> 4 != 0xD) {
            return false;
        }
        const auto dictionary = containerAt(top);
        return dictionary && dictionary->start + dictionary->references * refSize_ <= tableOffset_;
    }

    static std::uint64_t bigEndian(const std::uint8_t* at, std::size_t width) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            value = value << 8 | at[i];
        }
        return value;
    }

    std::optional<std::size_t> objectOffset(std::uint64_t index) const {
        const auto offset = bigEndian(data_ + tableOffset_ + index * offsetSize_, offsetSize_);
        if (offset >= size_ - 32) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(offset);
    }

    // The element count of a string, array or dictionary object, and where its content starts.
    std::optional<std::pair<std::uint64_t, std::size_t>> lengthAt(std::size_t offset) const {
        const std::uint8_t low = data_[offset] & 0x0F;
        if (low != 0x0F) {
            return std::pair{std::uint64_t{low}, offset + 1};
        }
        if (offset + 1 >= size_ || (data_[offset + 1] & 0xF0) != 0x10) {
            return std::nullopt;
        }
        const std::size_t width = std::size_t{1} << (data_[offset + 1] & 0x0F);
        if (width > 8 || offset + 2 + width > size_) {
            return std::nullopt;
        }
        return std::pair{bigEndian(data_ + offset + 2, width), offset + 2 + width};
    }

    // Whether every object the offset table lists lies within the file, each text whole: one pass
    // over the table, keeping nothing.
    bool objectsLieInTheFile() const {
        for (std::uint64_t i = 0; i < count_; ++i) {
            const auto offset = objectOffset(i);
            if (!offset) {
                return false;
            }
            const std::uint8_t type = data_[*offset] >> 4;
            if (type != 0x5 && type != 0x6) {
                continue;
            }
            const auto length = lengthAt(*offset);
            const std::size_t unit = type == 0x5 ? 1 : 2;
            if (!length || length->first > (size_ - length->second) / unit) {
                return false;
            }
        }
        return true;
    }

    // The bytes a UTF-16 text takes as the UTF-8 that libplist keeps of it, and whether it comes
    // back as it was: libplist keeps a text only up to a NUL character, and drops a surrogate that
    // is not one of a pair without a word.
    static std::pair<std::uint64_t, bool> utf16AsUtf8(const std::uint8_t* text, std::uint64_t units) {
        std::uint64_t bytes = 0;
        bool readable = true;
        const auto unitAt = [text](std::uint64_t c) {
            return static_cast<std::uint16_t>(text[c * 2] << 8 | text[c * 2 + 1]);
        };
        for (std::uint64_t c = 0; c < units; ++c) {
            const std::uint16_t unit = unitAt(c);
            const bool high = unit >= 0xD800 && unit <= 0xDBFF;
            if (high && c + 1 < units && unitAt(c + 1) >= 0xDC00 && unitAt(c + 1) <= 0xDFFF) {
                bytes += 4;
                ++c;
                continue;
            }
            readable = readable && unit != 0 && (unit < 0xD800 || unit > 0xDFFF);
            bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        }
        return {bytes, readable};
    }

    // What one object costs once built, without the objects it references (a node, and the bytes
    // of a text or of data), added to `spent`, and whether it can be read back as it was: not a text
    // holding a NUL character or a surrogate out of its pair, nor a set, which libplist reads as an
    // array. Nullopt once `spent` is past a bound, and then before a text is read through.
    std::optional<bool> measure(std::uint64_t index, PropertyListCost& spent, PropertyListCost& own) const {
        const std::size_t offset = *objectOffset(index);
        const std::uint8_t type = data_[offset] >> 4;
        own = {.bytes = propertyListNodeCost, .values = 0, .textBytes = 0};
        if (type != 0x4 && type != 0x5 && type != 0x6) {
            return spent.add(own) ? std::optional(type != 0xC) : std::nullopt;
        }
        const auto length = lengthAt(offset);
        const std::uint64_t units = length ? std::min<std::uint64_t>(length->first, size_) : 0;
        // libplist converts UTF-16 through a buffer of three bytes a unit.
        own.bytes += units * (type == 0x6 ? 3 : 1);
        if (type == 0x4) {
            return spent.add(own) ? std::optional(true) : std::nullopt;
        }
        // Each unit is at least a byte of text: a text past what is left is not read through.
        if (PropertyListCost atLeast = spent;
            !atLeast.add({.bytes = own.bytes, .values = 0, .textBytes = units})) {
            return std::nullopt;
        }
        const std::uint8_t* text = data_ + length->second;
        bool readable = true;
        if (type == 0x5) {
            own.textBytes = units;
            readable = std::find(text, text + units, 0) == text + units;
        } else {
            std::tie(own.textBytes, readable) = utf16AsUtf8(text, units);
        }
        return spent.add(own) ? std::optional(readable) : std::nullopt;
    }

    // The references of an array, set or dictionary object; none for any other object. Nullopt
    // where they would not fit in the file, and for a dictionary of more entries than
    // maxPropertyListDictionaryEntries.
    std::optional<Container> containerAt(std::uint64_t index) const {
        const auto offset = objectOffset(index);
        if (!offset) {
            return std::nullopt;
        }
        const std::uint8_t type = data_[*offset] >> 4;
        if (type != 0xA && type != 0xC && type != 0xD) {
            return Container{};
        }
        const auto length = lengthAt(*offset);
        const std::uint64_t refs = type == 0xD ? 2 : 1;
        if (!length || length->first > (size_ - length->second) / refSize_ / refs ||
            (type == 0xD && length->first > maxPropertyListDictionaryEntries)) {
            return std::nullopt;
        }
        return Container{.references = length->first * refs, .start = length->second, .isLevel = true};
    }

    std::uint64_t reference(const Container& container, std::uint64_t r) const {
        return bigEndian(data_ + container.start + r * refSize_, refSize_);
    }

    // Longest chain of references from the top object, what the list costs once an object
    // referenced twice is counted twice (libplist copies it each time), and which objects reach an
    // unreadable one, without recursion: each object is measured once, and an object met again
    // while it is still being measured closes a cycle. What the objects met cost on their own, each
    // once, never exceeds what the list costs, and every reference is at least a value: past a bound,
    // the walk stops there, having kept track of at most maxPropertyListValues objects.
    bool walkIsBounded(std::uint64_t top) {
        const auto absorb = [](Reached& parent, const Reached& child) {
            parent.depth = std::max(parent.depth, child.depth + 1);
            parent.reachesUnreadable = parent.reachesUnreadable || child.reachesUnreadable;
            return parent.cost.add(child.cost);
        };
        struct Frame {
            std::uint64_t index;
            Container container;
            std::uint64_t next = 0;
        };
        std::vector<Frame> stack;
        PropertyListCost spent{.bytes = 0, .values = 1, .textBytes = 0}; // the top object
        const auto enter = [&](std::uint64_t index) {
            const auto container = containerAt(index);
            PropertyListCost own;
            const auto readable = container ? measure(index, spent, own) : std::nullopt;
            if (!readable || !spent.add({.bytes = 0, .values = container->references, .textBytes = 0})) {
                return false;
            }
            own.values = 1;
            // Every container is a level, an empty one too, as in an XML list.
            const int level = container->isLevel ? 1 : 0;
            reached_[index] = {.pending = true, .depth = level, .cost = own, .reachesUnreadable = !*readable};
            stack.push_back({.index = index, .container = *container});
            return static_cast<int>(stack.size()) - 1 + level <= maxPropertyListDepth;
        };
        if (!enter(top)) {
            return false;
        }
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == frame.container.references) {
                Reached& finished = reached_.at(frame.index);
                finished.pending = false;
                stack.pop_back();
                if (!stack.empty() && !absorb(reached_.at(stack.back().index), finished)) {
                    return false;
                }
                continue;
            }
            const std::uint64_t child = reference(frame.container, frame.next++);
            if (child >= count_) {
                return false;
            }
            if (const auto met = reached_.find(child); met != reached_.end()) {
                if (met->second.pending ||
                    met->second.depth + static_cast<int>(stack.size()) > maxPropertyListDepth ||
                    !absorb(reached_.at(frame.index), met->second)) {
                    return false;
                }
                continue;
            }
            if (!enter(child)) {
                return false;
            }
        }
        return true;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offsetSize_ = 0;
    std::size_t refSize_ = 0;
    std::uint64_t tableOffset_ = 0;
    std::uint64_t count_ = 0;
    // The objects reached from the top, by number.
    std::unordered_map<std::uint64_t, Reached> reached_;
};

} // namespace

bool PropertyListCost::add(const PropertyListCost& other) {
    const auto sum = [](std::uint64_t a, std::uint64_t b, std::uint64_t bound) {
        return std::min(a + b, bound + 1); // each part is at most its bound plus one: no overflow
    };
    bytes = sum(bytes, other.bytes, maxPropertyListExpandedBytes);
    values = sum(values, other.values, maxPropertyListValues);
    textBytes = sum(textBytes, other.textBytes, maxPropertyListTextBytes);
    return bytes <= maxPropertyListExpandedBytes && values <= maxPropertyListValues &&
           textBytes <= maxPropertyListTextBytes;
}

void ScreenedPropertyList::setBinaryTop(std::uint64_t index) {
    const std::size_t field = bytes.size() - 32 + 16;
    for (int i = 7; i >= 0; --i, index >>= 8) {
        bytes[field + static_cast<std::size_t>(i)] = static_cast<char>(index & 0xFF);
    }
}

std::optional<ScreenedPropertyList> screenPropertyList(const std::uint8_t* data, std::size_t size) {
    if (size >= 8 && std::memcmp(data, "bplist00", 8) == 0) {
        BinaryList list(data, size);
        if (!list.isSafe()) {
            return std::nullopt;
        }
        return ScreenedPropertyList{.bytes = std::string(reinterpret_cast<const char*>(data), size),
                                    .binary = true,
                                    .binaryTopEntries = list.topEntries(list.top())};
    }
    auto text = screenXmlPropertyList(std::string(reinterpret_cast<const char*>(data), size));
    if (!text) {
        return std::nullopt;
    }
    return ScreenedPropertyList{.bytes = std::move(*text), .binary = false, .binaryTopEntries = std::nullopt};
}

} // namespace korvane
