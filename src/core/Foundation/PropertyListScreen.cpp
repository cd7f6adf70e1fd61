#include "Foundation/PropertyListScreen.hpp"

#include "Foundation/XmlPropertyListScreen.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace korvane {
namespace {

// The binary format: objects addressed through an offset table described by a 32-byte trailer.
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
        return objectsAreSound() && walkIsBounded(top) && (topIsDictionary(top) || !reachesUnreadable_[top]);
    }

    // The entries of the top object when it is a dictionary, which libplist never reads as a whole
    // when each entry is read on its own: so its checks of the object are made here. Nullopt for any
    // other top object, and for a dictionary whose references reach into the offset table.
    std::optional<std::vector<BinaryTopEntry>> topEntries(std::uint64_t top) const {
        if (!topIsDictionary(top)) {
            return std::nullopt;
        }
        const auto references = children(top);
        const std::size_t half = references->size() / 2;
        std::vector<BinaryTopEntry> entries;
        for (std::size_t i = 0; i < half; ++i) {
            const std::uint64_t key = (*references)[i];
            const std::uint64_t value = (*references)[half + i];
            entries.push_back({.key = key,
                               .value = value,
                               .unreadableKey = reachesUnreadable_[key],
                               .unreadableValue = reachesUnreadable_[value]});
        }
        return entries;
    }

    std::uint64_t top() const { return bigEndian(data_ + size_ - 32 + 16, 8); }

private:
    bool topIsDictionary(std::uint64_t top) const {
        const auto offset = objectOffset(top);
        if (!offset || *offset >= tableOffset_ || data_[*offset] >> 4 != 0xD) {
            return false;
        }
        const auto length = lengthAt(*offset);
        const auto references = children(top);
        return length && references && length->second + references->size() * refSize_ <= tableOffset_;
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

    // Whether every object lies within the file; notes the objects that cannot be read back as
    // they were: a text holding a NUL character or a surrogate out of its pair, and a set.
    bool objectsAreSound() {
        unreadable_.assign(count_, false);
        for (std::uint64_t i = 0; i < count_; ++i) {
            const auto offset = objectOffset(i);
            if (!offset) {
                return false;
            }
            const std::uint8_t type = data_[*offset] >> 4;
            if (type == 0xC) {
                unreadable_[i] = true; // libplist makes an array of it, which would be written back so
                continue;
            }
            if (type != 0x5 && type != 0x6) {
                continue;
            }
            const auto length = lengthAt(*offset);
            const std::size_t unit = type == 0x5 ? 1 : 2;
            if (!length || length->first > (size_ - length->second) / unit) {
                return false;
            }
            const std::uint8_t* text = data_ + length->second;
            for (std::uint64_t c = 0; c < length->first && !unreadable_[i]; ++c) {
                unreadable_[i] = text[c * unit] == 0 && (unit == 1 || text[c * unit + 1] == 0);
            }
            if (unit == 2 && !surrogatesArePaired(text, length->first)) {
                unreadable_[i] = true;
            }
        }
        return true;
    }

    // libplist drops a UTF-16 surrogate that is not one of a pair without a word, so such a text
    // would not come back as it was.
    static bool surrogatesArePaired(const std::uint8_t* text, std::uint64_t units) {
        for (std::uint64_t c = 0; c < units; ++c) {
            const auto unit = static_cast<std::uint16_t>(text[c * 2] << 8 | text[c * 2 + 1]);
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                return false;
            }
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const auto next =
                    c + 1 < units ? static_cast<std::uint16_t>(text[c * 2 + 2] << 8 | text[c * 2 + 3]) : 0;
                if (next < 0xDC00 || next > 0xDFFF) {
                    return false;
                }
                ++c;
            }
        }
        return true;
    }

    // The references an array, set or dictionary object holds; empty for any other object.
    // Nullopt for a dictionary of more entries than maxPropertyListDictionaryEntries.
    std::optional<std::vector<std::uint64_t>> children(std::uint64_t index) const {
        const auto offset = objectOffset(index);
        if (!offset) {
            return std::nullopt;
        }
        const std::uint8_t type = data_[*offset] >> 4;
        if (type != 0xA && type != 0xC && type != 0xD) {
            return std::vector<std::uint64_t>{};
        }
        const auto length = lengthAt(*offset);
        const std::uint64_t refs = type == 0xD ? 2 : 1;
        if (!length || length->first > (size_ - length->second) / refSize_ / refs ||
            (type == 0xD && length->first > maxPropertyListDictionaryEntries)) {
            return std::nullopt;
        }
        std::vector<std::uint64_t> out;
        for (std::uint64_t r = 0; r < length->first * refs; ++r) {
            out.push_back(bigEndian(data_ + length->second + r * refSize_, refSize_));
        }
        return out;
    }

    // What one object costs once built, without the objects it references: a node, and the bytes
    // of a text (UTF-16 becomes up to three bytes of UTF-8 a unit) or of data.
    PropertyListCost ownCost(std::uint64_t index) const {
        const auto offset = objectOffset(index);
        const std::uint8_t type = offset ? data_[*offset] >> 4 : 0;
        if (type != 0x4 && type != 0x5 && type != 0x6) {
            return {.bytes = propertyListNodeCost, .values = 1, .textBytes = 0};
        }
        const auto length = lengthAt(*offset);
        const std::uint64_t units = length ? std::min<std::uint64_t>(length->first, size_) : 0;
        const std::uint64_t bytes = units * (type == 0x6 ? 3 : 1);
        return {.bytes = propertyListNodeCost + bytes, .values = 1, .textBytes = type == 0x4 ? 0 : bytes};
    }

    // Longest chain of references from the top object, what the list costs once an object
    // referenced twice is counted twice (libplist copies it each time), and which objects reach an
    // unreadable one, without recursion: each object is measured once, and an object met again
    // while it is still being measured closes a cycle.
    bool walkIsBounded(std::uint64_t top) {
        enum class State : std::uint8_t { unvisited, pending, done };
        std::vector<State> state(count_, State::unvisited);
        std::vector<int> depth(count_, 1);
        std::vector<PropertyListCost> cost(count_);
        reachesUnreadable_ = unreadable_;
        const auto absorb = [&](std::uint64_t parent, std::uint64_t child) {
            depth[parent] = std::max(depth[parent], depth[child] + 1);
            reachesUnreadable_[parent] = reachesUnreadable_[parent] || reachesUnreadable_[child];
            return cost[parent].add(cost[child]);
        };
        struct Frame {
            std::uint64_t index;
            std::vector<std::uint64_t> children;
            std::size_t next = 0;
        };
        std::vector<Frame> stack;
        const auto enter = [&](std::uint64_t index) {
            auto kids = children(index);
            if (!kids) {
                return false;
            }
            state[index] = State::pending;
            cost[index] = ownCost(index);
            stack.push_back({index, std::move(*kids)});
            return static_cast<int>(stack.size()) <= maxPropertyListDepth;
        };
        if (!enter(top) || !PropertyListCost().add(cost[top])) {
            return false;
        }
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == frame.children.size()) {
                state[frame.index] = State::done;
                const std::uint64_t finished = frame.index;
                stack.pop_back();
                if (!stack.empty() && !absorb(stack.back().index, finished)) {
                    return false;
                }
                continue;
            }
            const std::uint64_t child = frame.children[frame.next++];
            if (child >= count_ || state[child] == State::pending) {
                return false;
            }
            if (state[child] == State::done) {
                if (depth[child] + static_cast<int>(stack.size()) > maxPropertyListDepth ||
                    !absorb(frame.index, child)) {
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
    std::vector<bool> unreadable_;
    // Whether an object is, or references however deeply, an unreadable one.
    std::vector<bool> reachesUnreadable_;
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
