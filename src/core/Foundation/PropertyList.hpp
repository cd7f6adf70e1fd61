#pragma once

#include "Foundation/Base64.hpp"
#include "Foundation/Date.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvane {

struct PropertyValue;
using PropertyArray = std::vector<PropertyValue>;
using PropertyDictionary = std::map<std::string, PropertyValue>;

// One property-list value, typed as the platform keeps it: Booleans, integers and reals stay
// apart, as do text, bytes and dates.
struct PropertyValue {
    using Storage =
        std::variant<bool, std::int64_t, double, std::string, Bytes, Date, PropertyArray, PropertyDictionary>;
    Storage storage;

    PropertyValue() : storage(false) {}
    PropertyValue(bool v) : storage(v) {}
    PropertyValue(int v) : storage(static_cast<std::int64_t>(v)) {}
    PropertyValue(std::int64_t v) : storage(v) {}
    PropertyValue(double v) : storage(v) {}
    PropertyValue(const char* v) : storage(std::string(v)) {}
    PropertyValue(std::string v) : storage(std::move(v)) {}
    PropertyValue(Bytes v) : storage(std::move(v)) {}
    PropertyValue(Date v) : storage(v) {}
    PropertyValue(PropertyArray v) : storage(std::move(v)) {}
    PropertyValue(PropertyDictionary v) : storage(std::move(v)) {}

    template <class T> bool is() const { return std::holds_alternative<T>(storage); }
    template <class T> const T* get() const { return std::get_if<T>(&storage); }

    bool operator==(const PropertyValue&) const = default;
};

// A Bool as it is, a number as "not zero"; nullopt for anything else.
std::optional<bool> truthValue(const PropertyValue& value);

// Reads a binary or XML property list; nullopt for anything damaged, truncated or not a list.
std::optional<PropertyValue> readPropertyList(const Bytes& data);
// Writes a binary property list, which keeps every value that was read exactly (an XML list
// keeps dates only to the second). Throws EncodingError for a date before year 1 or after year
// 9999, for a text or key holding a NUL character, which no list read can hold either, and for a
// list past a bound of what a property list may cost (see PropertyListScreen), which would not
// read back.
std::string writePropertyList(const PropertyValue& value);

} // namespace korvane
