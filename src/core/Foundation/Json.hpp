#pragma once

#include "Foundation/Base64.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/Uuid.hpp"

#include <array>
#include <cmath>
#include <concepts>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

using Json = nlohmann::json;

// A record's JSON form was rejected; the message names the place and the reason.
class DecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value cannot be written as JSON (a non-finite number, for instance).
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Deeper nesting than any real record reaches; a file past it is rejected before decoding, so
// recursive records (stacks inside stacks) can never exhaust the stack.
inline constexpr int maxJsonDepth = 128;

// Parses JSON text, keeping booleans, integers and floating-point numbers apart.
Json parseJson(std::string_view text);

// "a JSON string", "a number", ... for error messages.
std::string describeJsonType(const Json& value);
std::string joinCodingPath(const std::string& path, std::string_view key);
// How an error message names the place of a value: its quoted path, or "value" at the top.
std::string codingPlace(const std::string& path);
[[noreturn]] void throwTypeMismatch(const std::string& path, std::string_view expected, const Json& found);

// How a type reads and writes its JSON form. Records specialise it.
template <class T> struct JsonCoding;

template <class T> T decodeJson(const Json& value, const std::string& path = {}) {
    return JsonCoding<T>::decode(value, path);
}
template <class T> Json encodeJson(const T& value) {
    return JsonCoding<T>::encode(value);
}

// Reads the members of one JSON object. A member that is null reads like a missing one.
class JsonReader {
public:
    JsonReader(const Json& object, std::string path = {});

    bool has(std::string_view key) const { return find(key) != nullptr; }
    // The member's value, or nullptr when it is missing or null.
    const Json* find(std::string_view key) const;
    const std::string& path() const { return path_; }
    std::string pathOf(std::string_view key) const { return joinCodingPath(path_, key); }

    template <class T> T required(std::string_view key) const {
        const Json* value = find(key);
        if (value == nullptr) {
            throw DecodingError(pathOrRoot() + ": missing required key \"" + std::string(key) + "\".");
        }
        return decodeJson<T>(*value, pathOf(key));
    }

    template <class T> std::optional<T> optional(std::string_view key) const {
        const Json* value = find(key);
        if (value == nullptr) {
            return std::nullopt;
        }
        return decodeJson<T>(*value, pathOf(key));
    }

    template <class T> T defaulted(std::string_view key, T fallback) const {
        const Json* value = find(key);
        return value == nullptr ? std::move(fallback) : decodeJson<T>(*value, pathOf(key));
    }

private:
    std::string pathOrRoot() const { return path_.empty() ? "the record" : "\"" + path_ + "\""; }
    const Json& object_;
    std::string path_;
};

// Builds an object: optional values are written only when they hold a value, never as null.
class JsonObjectBuilder {
public:
    template <class T> JsonObjectBuilder& set(const std::string& key, const T& value) {
        object_[key] = encodeJson(value);
        return *this;
    }
    template <class T> JsonObjectBuilder& set(const std::string& key, const std::optional<T>& value) {
        if (value) {
            object_[key] = encodeJson(*value);
        }
        return *this;
    }
    JsonObjectBuilder& setJson(const std::string& key, Json value) {
        object_[key] = std::move(value);
        return *this;
    }
    Json build() const { return object_; }

private:
    Json object_ = Json::object();
};

// ---- primitives ------------------------------------------------------------------------------

template <> struct JsonCoding<bool> {
    static bool decode(const Json& j, const std::string& path) {
        if (!j.is_boolean()) {
            throwTypeMismatch(path, "a Bool", j);
        }
        return j.get<bool>();
    }
    static Json encode(bool v) { return v; }
};

template <std::integral T>
requires(!std::same_as<T, bool>) struct JsonCoding<T> {
    static T decode(const Json& j, const std::string& path) {
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (v <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                return static_cast<T>(v);
            }
        } else if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            if (std::in_range<T>(v)) {
                return static_cast<T>(v);
            }
        } else if (j.is_number_float()) {
            // A whole number written with a fraction part ("72.0") still reads as an integer.
            const double v = j.get<double>();
            // A 64-bit maximum rounds up to a power of two as a double, so it is excluded; smaller
            // types' maximums are exact and included.
            const double max = static_cast<double>(std::numeric_limits<T>::max());
            const bool withinMax = std::numeric_limits<T>::digits <= 53 ? v <= max : v < max;
            if (std::isfinite(v) && std::trunc(v) == v &&
                v >= static_cast<double>(std::numeric_limits<T>::min()) && withinMax) {
                return static_cast<T>(v);
            }
        } else {
            throwTypeMismatch(path, "an integer", j);
        }
        throw DecodingError(codingPlace(path) + ": number " + j.dump() + " does not fit the integer type.");
    }
    static Json encode(T v) { return v; }
};

template <std::floating_point T> struct JsonCoding<T> {
    static T decode(const Json& j, const std::string& path) {
        if (!j.is_number()) {
            throwTypeMismatch(path, "a number", j);
        }
        return j.get<T>();
    }
    static Json encode(T v) { return static_cast<double>(v); }
};

template <> struct JsonCoding<std::string> {
    static std::string decode(const Json& j, const std::string& path) {
        if (!j.is_string()) {
            throwTypeMismatch(path, "a String", j);
        }
        return j.get<std::string>();
    }
    static Json encode(const std::string& v) { return v; }
};

// Dates are ISO 8601 text in UTC with whole seconds; any other form fails the record.
template <> struct JsonCoding<Date> {
    static Date decode(const Json& j, const std::string& path);
    static Json encode(const Date& v) { return v.iso8601(); }
};

// Byte strings are Base64 text.
template <> struct JsonCoding<Bytes> {
    static Bytes decode(const Json& j, const std::string& path);
    static Json encode(const Bytes& v) { return Json::binary(v); }
};

template <> struct JsonCoding<Uuid> {
    static Uuid decode(const Json& j, const std::string& path);
    static Json encode(const Uuid& v) { return v.uuidString(); }
};

template <class T> struct JsonCoding<std::vector<T>> {
    static std::vector<T> decode(const Json& j, const std::string& path) {
        if (!j.is_array()) {
            throwTypeMismatch(path, "an Array", j);
        }
        std::vector<T> out;
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            out.push_back(decodeJson<T>(j[i], path + "[" + std::to_string(i) + "]"));
        }
        return out;
    }
    static Json encode(const std::vector<T>& v) {
        Json out = Json::array();
        for (const auto& element : v) {
            out.push_back(encodeJson(element));
        }
        return out;
    }
};

template <class T> struct JsonCoding<std::map<std::string, T>> {
    static std::map<std::string, T> decode(const Json& j, const std::string& path) {
        if (!j.is_object()) {
            throwTypeMismatch(path, "a Dictionary", j);
        }
        std::map<std::string, T> out;
        for (const auto& [key, value] : j.items()) {
            out.emplace(key, decodeJson<T>(value, joinCodingPath(path, key)));
        }
        return out;
    }
    static Json encode(const std::map<std::string, T>& v) {
        Json out = Json::object();
        for (const auto& [key, value] : v) {
            out[key] = encodeJson(value);
        }
        return out;
    }
};

// ---- enumerations ----------------------------------------------------------------------------

// An enumeration with text raw values: written as its raw text, read by exact match.
template <class E, std::size_t N> using RawValueTable = std::array<std::pair<E, std::string_view>, N>;

template <class E, std::size_t N> std::string_view rawValueOf(E value, const RawValueTable<E, N>& table) {
    for (const auto& [e, raw] : table) {
        if (e == value) {
            return raw;
        }
    }
    return {};
}

template <class E, std::size_t N>
std::optional<E> enumFromRawValue(std::string_view raw, const RawValueTable<E, N>& table) {
    for (const auto& [e, text] : table) {
        if (text == raw) {
            return e;
        }
    }
    return std::nullopt;
}

template <class E, std::size_t N>
E decodeRawEnum(const Json& j, const std::string& path, const RawValueTable<E, N>& table,
                std::string_view typeName) {
    const auto raw = decodeJson<std::string>(j, path);
    if (auto value = enumFromRawValue(raw, table)) {
        return *value;
    }
    throw DecodingError(codingPlace(path) + ": cannot initialize " + std::string(typeName) +
                        " from invalid String value " + raw + ".");
}

// An enumeration with payload: an object with exactly one member named after its case. Members
// that are not case names are ignored.
struct PayloadCase {
    std::string name;
    const Json* payload;
    std::string path;
};
PayloadCase decodePayloadCase(const Json& j, const std::string& path,
                              std::initializer_list<std::string_view> cases);
Json encodePayloadCase(const std::string& name, Json payload = Json::object());

} // namespace korvane
