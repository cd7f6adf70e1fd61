#include "Foundation/PropertyList.hpp"

#include "Foundation/Json.hpp"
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
constexpr std::size_t binaryDateOffset = 8;
constexpr std::uint8_t binaryDateMarker = 0x33;

std::optional<Date> dateOf(plist_t node) {
    char* bin = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &bin, &length);
    const std::unique_ptr<char, decltype(&std::free)> owner(bin, &std::free);
    if (bin == nullptr || length < binaryDateOffset + 9 ||
        static_cast<std::uint8_t>(bin[binaryDateOffset]) != binaryDateMarker) {
        return std::nullopt;
    }
    std::uint64_t bits = 0;
    for (std::size_t i = 1; i <= 8; ++i) {
        bits = bits << 8 | static_cast<std::uint8_t>(bin[binaryDateOffset + i]);
    }
    double sinceReference = 0;
    std::memcpy(&sinceReference, &bits, sizeof bits);
    const double since1970 = referenceDateOffset + sinceReference;
    if (!isKeepable(since1970)) {
        return std::nullopt; // no year a record could hold
    }
    return Date(since1970);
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
    bin.push_back(static_cast<char>(binaryDateOffset)); // the offset table: the date's offset
    std::string trailer(32, '\0');
    trailer[6] = 1;                                        // bytes per offset
    trailer[7] = 1;                                        // bytes per object reference
    trailer[15] = 1;                                       // one object, the top one
    trailer[31] = static_cast<char>(binaryDateOffset + 9); // where the offset table starts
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
        std::uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return PropertyValue(static_cast<std::int64_t>(v));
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
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        while (true) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            if (key == nullptr) {
                break;
            }
            std::string name = key;
            std::free(key);
            auto element = isKeepableText(name) ? fromNode(item, depth + 1) : std::nullopt;
            if (!element) {
                std::free(it);
                return std::nullopt;
            }
            dictionary.emplace(std::move(name), std::move(*element));
        }
        std::free(it);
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

std::optional<PropertyValue> readPropertyList(const Bytes& data) {
    if (data.empty() || data.size() > UINT32_MAX) {
        return std::nullopt;
    }
    if (!isSafeToParsePropertyList(data.data(), data.size())) {
        return std::nullopt;
    }
    plist_t root = nullptr;
    const auto* bytes = reinterpret_cast<const char*>(data.data());
    const auto length = static_cast<std::uint32_t>(data.size());
    if (plist_is_binary(bytes, length)) {
        plist_from_bin(bytes, length, &root);
    } else {
        plist_from_xml(bytes, length, &root);
    }
    PlistPtr owner(root);
    return fromNode(root, 0);
}

std::string writePropertyList(const PropertyValue& value) {
    PlistPtr root(toNode(value));
    char* bin = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &bin, &length);
    std::string out(bin != nullptr ? bin : "", length);
    std::free(bin);
    return out;
}

} // namespace korvane
