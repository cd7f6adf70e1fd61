#include "Foundation/PropertyList.hpp"

#include "Foundation/Json.hpp"
#include "Foundation/PropertyListScreen.hpp"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <plist/plist.h>

namespace korvane {
namespace {

// Seconds between 1970-01-01 and the property-list epoch 2001-01-01.
constexpr double referenceDateOffset = 978307200.0;

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// libplist keeps dates as a double but hands them out as 32-bit seconds, which reach only from 1933
// to 2069: a date past that comes out as the 32-bit limit and is read instead from the text
// libplist writes for it, which keeps the full range but only whole seconds.
std::optional<Date> dateOf(plist_t node) {
    std::int32_t sec = 0;
    std::int32_t usec = 0;
    plist_get_date_val(node, &sec, &usec);
    if (sec != INT32_MIN && sec != INT32_MAX) {
        // The microseconds count away from the reference date, on whichever side it lies. Within
        // the second just before it the interface gives no sign; the fraction is read as after.
        const double fraction = (sec < 0 ? -usec : usec) / 1e6;
        return Date(referenceDateOffset + sec + fraction);
    }
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    const std::string text(xml != nullptr ? xml : "", length);
    std::free(xml);
    const auto open = text.find("<date>");
    const auto close = text.find("</date>");
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return std::nullopt;
    }
    // Years below 1000 are written without leading zeros.
    std::string iso = text.substr(open + 6, close - open - 6);
    const auto dash = iso.find('-');
    if (dash == std::string::npos || dash == 0 || dash > 4) {
        return std::nullopt; // past year 9999 or before year 1: no date we can keep
    }
    iso.insert(0, 4 - dash, '0');
    return Date::fromIso8601(iso);
}

plist_t newDateNode(const Date& date) {
    const double since = date.timeIntervalSince1970() - referenceDateOffset;
    if (!std::isfinite(since)) {
        throw EncodingError("A date that is not finite cannot be written in a property list.");
    }
    const double sec = std::floor(since);
    if (sec > INT32_MIN && sec < INT32_MAX) {
        return plist_new_date(static_cast<std::int32_t>(sec), static_cast<std::int32_t>((since - sec) * 1e6));
    }
    // Past the 32-bit seconds of libplist's interface, a date node is made from its text.
    const std::string iso = date.iso8601();
    const std::string xml = "<plist version=\"1.0\"><date>" + iso + "</date></plist>";
    plist_t node = nullptr;
    if (iso.size() == 20) {
        plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &node);
    }
    if (node == nullptr || plist_get_node_type(node) != PLIST_DATE) {
        plist_free(node);
        throw EncodingError("The date " + iso + " cannot be written in a property list.");
    }
    return node;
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
        return PropertyValue(text != nullptr ? std::string(text, length) : std::string());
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
            auto element = fromNode(item, depth + 1);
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
                return plist_new_string(v.c_str());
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
                    plist_dict_set_item(dict.get(), key.c_str(), toNode(element));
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

std::string writePropertyListXml(const PropertyValue& value) {
    PlistPtr root(toNode(value));
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    std::string out(xml != nullptr ? xml : "", length);
    std::free(xml);
    return out;
}

} // namespace korvane
