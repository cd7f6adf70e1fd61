#include "Foundation/PropertyList.hpp"

#include "Foundation/ClassicLocaleScope.hpp"
#include "Foundation/Json.hpp"
#include "Foundation/PropertyListReading.hpp"
#include "Foundation/PropertyListScreen.hpp"
#include "Foundation/Text.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <plist/plist.h>

namespace korvane {
namespace {

// Seconds between 1970-01-01 and the property-list epoch 2001-01-01.
constexpr double referenceDateOffset = 978307200.0;

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Hands each key and value of a dictionary node to `visit` in the file's order, until `visit`
// returns false. Returns whether every entry was visited.
template <class Visit> bool forEachDictionaryItem(plist_t dictionary, Visit&& visit) {
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dictionary, &it);
    bool complete = true;
    while (true) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(dictionary, it, &key, &item);
        if (key == nullptr) {
            break;
        }
        std::string name = key;
        std::free(key);
        if (!visit(std::move(name), item)) {
            complete = false;
            break;
        }
    }
    std::free(it);
    return complete;
}

// The dates a record can hold: years 1 to 9999, which ISO 8601 texts reach.
bool isKeepable(double secondsSince1970) {
    constexpr double endOfYear9999 = 253402300800.0;
    return secondsSince1970 >= Date::distantPast().timeIntervalSince1970() &&
           secondsSince1970 < endOfYear9999;
}

// libplist keeps a date as a double, but its interface hands it out and takes it in as 32-bit
// seconds and truncated microseconds: that reaches only from 1933 to 2069, and each rewrite could
// move a fraction by a microsecond. The double itself is exchanged instead, as the one object of a
// binary list: "bplist00", the date marker and eight bytes big-endian, then the offset table and
// the trailer.
constexpr std::size_t singleObjectOffset = 8;
constexpr std::uint8_t binaryDateMarker = 0x33;

// The node written as the one object of a binary list, which shows what libplist's interface
// hides: a date's double, and whether an integer is kept in 16 bytes.
std::string binaryObjectOf(plist_t node) {
    char* bin = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &bin, &length);
    const std::unique_ptr<char, decltype(&std::free)> owner(bin, &std::free);
    return bin == nullptr ? std::string() : std::string(bin, length);
}

std::optional<Date> dateOf(plist_t node) {
    const std::string bin = binaryObjectOf(node);
    if (bin.size() < singleObjectOffset + 9 ||
        static_cast<std::uint8_t>(bin[singleObjectOffset]) != binaryDateMarker) {
        return std::nullopt;
    }
    std::uint64_t bits = 0;
    for (std::size_t i = 1; i <= 8; ++i) {
        bits = bits << 8 | static_cast<std::uint8_t>(bin[singleObjectOffset + i]);
    }
    double sinceReference = 0;
    std::memcpy(&sinceReference, &bits, sizeof bits);
    const double since1970 = referenceDateOffset + sinceReference;
    if (!isKeepable(since1970)) {
        return std::nullopt; // no year a record could hold
    }
    return Date(since1970);
}

// libplist keeps an integer above the signed 64-bit range (an XML one, or one a binary list holds
// in 16 bytes) in 16 bytes and hands out only its low 64 bits, so 2^64 - 1 would read as -1.
std::optional<std::int64_t> integerOf(plist_t node) {
    constexpr std::uint8_t sixteenByteIntegerMarker = 0x14;
    const std::string bin = binaryObjectOf(node);
    if (bin.size() <= singleObjectOffset ||
        static_cast<std::uint8_t>(bin[singleObjectOffset]) == sixteenByteIntegerMarker) {
        return std::nullopt;
    }
    std::uint64_t v = 0;
    plist_get_uint_val(node, &v);
    return static_cast<std::int64_t>(v);
}

plist_t newDateNode(const Date& date) {
    const double since1970 = date.timeIntervalSince1970();
    if (!std::isfinite(since1970)) {
        throw EncodingError("A date that is not finite cannot be written in a property list.");
    }
    if (!isKeepable(since1970)) {
        throw EncodingError("The date " + date.iso8601() + " cannot be written in a property list.");
    }
    std::uint64_t bits = 0;
    const double sinceReference = since1970 - referenceDateOffset;
    std::memcpy(&bits, &sinceReference, sizeof bits);
    std::string bin = "bplist00";
    bin.push_back(static_cast<char>(binaryDateMarker));
    for (int shift = 56; shift >= 0; shift -= 8) {
        bin.push_back(static_cast<char>(bits >> shift));
    }
    bin.push_back(static_cast<char>(singleObjectOffset)); // the offset table: the date's offset
    std::string trailer(32, '\0');
    trailer[6] = 1;                                          // bytes per offset
    trailer[7] = 1;                                          // bytes per object reference
    trailer[15] = 1;                                         // one object, the top one
    trailer[31] = static_cast<char>(singleObjectOffset + 9); // where the offset table starts
    bin += trailer;
    plist_t node = nullptr;
    plist_from_bin(bin.data(), static_cast<std::uint32_t>(bin.size()), &node);
    if (node == nullptr || plist_get_node_type(node) != PLIST_DATE) {
        plist_free(node);
        throw EncodingError("The date " + date.iso8601() + " cannot be written in a property list.");
    }
    return node;
}

// libplist keeps a string or a key up to its first NUL character, and turns bytes that are not
// UTF-8 into other characters or drops them: such a text would not come back as it was.
bool isKeepableText(std::string_view text) {
    return text.find('\0') == std::string_view::npos && isValidUtf8(text);
}

const std::string& writableText(const std::string& text) {
    if (text.find('\0') != std::string::npos) {
        throw EncodingError("A text holding a NUL character cannot be written in a property list.");
    }
    if (!isValidUtf8(text)) {
        throw EncodingError("A text that is not UTF-8 cannot be written in a property list.");
    }
    return text;
}

std::optional<PropertyValue> fromNode(plist_t node, int depth) {
    // Nesting this deep only comes from a hostile file; refusing it keeps recursion bounded.
    if (node == nullptr || depth > maxPropertyListDepth) {
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return PropertyValue(v != 0);
    }
    case PLIST_UINT: {
        const auto v = integerOf(node);
        if (!v) {
            return std::nullopt;
        }
        return PropertyValue(*v);
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return PropertyValue(v);
    }
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        std::string value = text != nullptr ? std::string(text, length) : std::string();
        if (!isKeepableText(value)) {
            return std::nullopt; // it could not be written back as it was read
        }
        return PropertyValue(std::move(value));
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        Bytes value(reinterpret_cast<std::uint8_t*>(bytes), reinterpret_cast<std::uint8_t*>(bytes) + length);
        std::free(bytes);
        return PropertyValue(std::move(value));
    }
    case PLIST_DATE: {
        auto date = dateOf(node);
        if (!date) {
            return std::nullopt;
        }
        return PropertyValue(*date);
    }
    case PLIST_ARRAY: {
        PropertyArray array;
        const std::uint32_t count = plist_array_get_size(node);
        for (std::uint32_t i = 0; i < count; ++i) {
            auto element = fromNode(plist_array_get_item(node, i), depth + 1);
            if (!element) {
                return std::nullopt;
            }
            array.push_back(std::move(*element));
        }
        return PropertyValue(std::move(array));
    }
    case PLIST_DICT: {
        PropertyDictionary dictionary;
        const bool complete = forEachDictionaryItem(node, [&](std::string name, plist_t item) {
            auto element = isKeepableText(name) ? fromNode(item, depth + 1) : std::nullopt;
            if (element) {
                dictionary.emplace(std::move(name), std::move(*element));
            }
            return element.has_value();
        });
        if (!complete) {
            return std::nullopt;
        }
        return PropertyValue(std::move(dictionary));
    }
    default:
        // Keys, UIDs and nulls do not occur in the preference files we read.
        return std::nullopt;
    }
}

plist_t toNode(const PropertyValue& value) {
    return std::visit(
        [](const auto& v) -> plist_t {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>) {
                return plist_new_bool(v ? 1 : 0);
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                return plist_new_uint(static_cast<std::uint64_t>(v));
            } else if constexpr (std::is_same_v<V, double>) {
                return plist_new_real(v);
            } else if constexpr (std::is_same_v<V, std::string>) {
                return plist_new_string(writableText(v).c_str());
            } else if constexpr (std::is_same_v<V, Bytes>) {
                return plist_new_data(reinterpret_cast<const char*>(v.data()), v.size());
            } else if constexpr (std::is_same_v<V, Date>) {
                return newDateNode(v);
            } else if constexpr (std::is_same_v<V, PropertyArray>) {
                PlistPtr array(plist_new_array());
                for (const auto& element : v) {
                    plist_array_append_item(array.get(), toNode(element));
                }
                return array.release();
            } else {
                PlistPtr dict(plist_new_dict());
                for (const auto& [key, element] : v) {
                    const std::string& name = writableText(key);
                    plist_dict_set_item(dict.get(), name.c_str(), toNode(element));
                }
                return dict.release();
            }
        },
        value.storage);
}

// The top dictionary of a list, taken in an entry at a time: an entry whose key or value could not
// be written back as it was read is left out, named, and the others are kept.
class TopDictionary {
public:
    // `key` is nullopt for a key that is no text at all.
    void take(const std::optional<std::string>& key, plist_t value) {
        if (!key) {
            leaveOut("a key that is not text");
        } else if (!isKeepableText(*key)) {
            leaveOut("a key that cannot be kept as text");
        } else if (auto element = fromNode(value, 1)) {
            values_[*key] = std::move(*element); // a later entry under the same key wins, as in libplist
        } else {
            leaveOut("\"" + *key + "\"");
        }
    }

    void leaveOut(std::string name) { leftOut_.push_back(std::move(name)); }

    PropertyListReading reading() && {
        PropertyListReading out;
        out.value.emplace(std::move(values_));
        out.leftOut = std::move(leftOut_);
        return out;
    }

private:
    PropertyDictionary values_;
    std::vector<std::string> leftOut_;
};

// libplist refuses a whole binary list for one key that is no text, so each key and each value of
// the top dictionary is read on its own, as the top object of the same bytes. An entry that reaches
// an object libplist cannot read back is never handed to it.
PropertyListReading readBinaryDictionary(ScreenedPropertyList& list) {
    const auto parseTop = [&list](std::uint64_t index) {
        list.setBinaryTop(index);
        plist_t node = nullptr;
        plist_from_bin(list.bytes.data(), static_cast<std::uint32_t>(list.bytes.size()), &node);
        return PlistPtr(node);
    };
    TopDictionary top;
    for (const auto& entry : *list.binaryTopEntries) {
        if (entry.unreadableKey) {
            top.leaveOut("a key that cannot be kept as text");
            continue;
        }
        std::optional<std::string> key;
        if (const PlistPtr node = parseTop(entry.key);
            node && plist_get_node_type(node.get()) == PLIST_STRING) {
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(node.get(), &length);
            key = text != nullptr ? std::string(text, length) : std::string();
        }
        const PlistPtr value = entry.unreadableValue ? nullptr : parseTop(entry.value);
        top.take(key, value.get());
    }
    return std::move(top).reading();
}

} // namespace

std::optional<bool> truthValue(const PropertyValue& value) {
    if (const auto* b = value.get<bool>()) {
        return *b;
    }
    if (const auto* i = value.get<std::int64_t>()) {
        return *i != 0;
    }
    if (const auto* d = value.get<double>()) {
        return *d != 0;
    }
    return std::nullopt;
}

PropertyListReading readPropertyListKeepingReadableValues(const Bytes& data) {
    if (data.empty() || data.size() > UINT32_MAX) {
        return {};
    }
    auto list = screenPropertyList(data.data(), data.size());
    if (!list) {
        return {};
    }
    if (list->binaryTopEntries) {
        return readBinaryDictionary(*list);
    }
    plist_t root = nullptr;
    const auto length = static_cast<std::uint32_t>(list->bytes.size());
    if (list->binary) {
        plist_from_bin(list->bytes.data(), length, &root);
    } else {
        // libplist reads an XML <real> with strtod, which would read "1.5" as 1 where the decimal
        // separator is a comma.
        const ClassicLocaleScope classic;
        plist_from_xml(list->bytes.data(), length, &root);
    }
    PlistPtr owner(root);
    if (root == nullptr || plist_get_node_type(root) != PLIST_DICT) {
        PropertyListReading whole;
        whole.value = fromNode(root, 0);
        return whole;
    }
    TopDictionary top;
    forEachDictionaryItem(root, [&](std::string name, plist_t item) {
        top.take(std::move(name), item);
        return true;
    });
    return std::move(top).reading();
}

std::optional<PropertyValue> readPropertyList(const Bytes& data) {
    auto reading = readPropertyListKeepingReadableValues(data);
    if (!reading.leftOut.empty()) {
        return std::nullopt;
    }
    return std::move(reading.value);
}

std::string writePropertyList(const PropertyValue& value) {
    PlistPtr root(toNode(value));
    char* bin = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &bin, &length);
    std::string out(bin != nullptr ? bin : "", length);
    std::free(bin);
    // A list is only ever written to be read again: one the reader would turn away as past a bound
    // would open empty at the next start, every value in it lost.
    if (!screenPropertyList(reinterpret_cast<const std::uint8_t*>(out.data()), out.size())) {
        throw EncodingError("The list would be past what a property list may cost, and would not read back.");
    }
    return out;
}

} // namespace korvane
