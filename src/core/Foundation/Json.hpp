#pragma once

#include "Foundation/Base64.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/Uuid.hpp"

#include <array>
#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <map>
#include <memory>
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

// A read-only view of one JSON value, either inside a JsonDocument or inside a Json tree (what the
// encoders build). Decoders read through it, so a record file is decoded from its parsed form
// without a second, whole tree. A view lives no longer than what it looks into.
class JsonValue {
public:
    // Integers follow one typing rule whatever the source: a number without fraction or exponent
    // that is not negative is unsigned.
    enum class Kind { null, boolean, integer, unsignedInteger, real, string, array, object, binary };

    JsonValue(const Json& tree) : tree_(&tree) {}

    Kind kind() const;
    bool isNull() const { return kind() == Kind::null; }
    bool isObject() const { return kind() == Kind::object; }
    bool isNumber() const {
        const Kind k = kind();
        return k == Kind::integer || k == Kind::unsignedInteger || k == Kind::real;
    }

    // Each reads a value of its own kind only.
    bool boolValue() const;
    std::int64_t integerValue() const;
    std::uint64_t unsignedValue() const;
    double realValue() const;
    std::string_view stringValue() const;
    const Bytes& binaryValue() const;
    // A number converted as a static_cast from its own kind.
    template <class T> T number() const {
        switch (kind()) {
        case Kind::integer:
            return static_cast<T>(integerValue());
        case Kind::unsignedInteger:
            return static_cast<T>(unsignedValue());
        default:
            return static_cast<T>(realValue());
        }
    }
    // A number as the writer of a tree writes it, for error messages.
    std::string numberText() const;

    // An object's member: the last one of that key, null included; nothing when it is missing.
    std::optional<JsonValue> member(std::string_view key) const;
    // In the order of the source; an object may repeat a key.
    void forEachElement(const std::function<void(const JsonValue&)>& visit) const;
    void forEachMember(const std::function<void(std::string_view, const JsonValue&)>& visit) const;

private:
    // A value inside a document, kept as the parser's own handle is; only Json.cpp reads it.
    struct Element {
        const void* document = nullptr;
        std::size_t index = 0;
    };
    explicit JsonValue(Element element) : element_(element) {}
    friend struct JsonValueAccess;

    const Json* tree_ = nullptr;
    Element element_;
};

// Parsed JSON text that decoders read through root(). The parsed form costs a small multiple of
// the text; the text itself is not needed once the document is made.
class JsonDocument {
public:
    // Throws DecodingError for text that is not JSON, nests deeper than maxJsonDepth or holds a
    // number no double holds. Text with spare capacity past its end is read in place. An integer
    // past 64 bits reads as a double; a text holding one is copied once to be read.
    explicit JsonDocument(const std::string& text);
    // The same, freeing `text` before the copy is read, so that reading such a text costs no more
    // than reading any other.
    explicit JsonDocument(std::string&& text);
    ~JsonDocument();
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;

    JsonValue root() const;

private:
    struct Parsed;
    std::unique_ptr<Parsed> parsed_;
};

// Parses JSON text into a tree, for code that changes what it read; decoders read a JsonDocument.
Json parseJson(std::string_view text);

// "a JSON string", "a number", ... for error messages.
std::string describeJsonType(const JsonValue& value);
std::string joinCodingPath(const std::string& path, std::string_view key);
// How an error message names the place of a value: its quoted path, or "value" at the top.
std::string codingPlace(const std::string& path);
[[noreturn]] void throwTypeMismatch(const std::string& path, std::string_view expected,
                                    const JsonValue& found);

// How a type reads and writes its JSON form. Records specialise it.
template <class T> struct JsonCoding;

template <class T> T decodeJson(const JsonValue& value, const std::string& path = {}) {
    return JsonCoding<T>::decode(value, path);
}
template <class T> Json encodeJson(const T& value) {
    return JsonCoding<T>::encode(value);
}

// Reads the members of one JSON object. A member that is null reads like a missing one.
class JsonReader {
public:
    JsonReader(const JsonValue& object, std::string path = {});

    bool has(std::string_view key) const { return find(key).has_value(); }
    // The member's value, or nothing when it is missing or null.
    std::optional<JsonValue> find(std::string_view key) const;
    const std::string& path() const { return path_; }
    std::string pathOf(std::string_view key) const { return joinCodingPath(path_, key); }

    template <class T> T required(std::string_view key) const {
        const auto value = find(key);
        if (!value) {
            throw DecodingError(pathOrRoot() + ": missing required key \"" + std::string(key) + "\".");
        }
        return decodeJson<T>(*value, pathOf(key));
    }

    template <class T> std::optional<T> optional(std::string_view key) const {
        const auto value = find(key);
        if (!value) {
            return std::nullopt;
        }
        return decodeJson<T>(*value, pathOf(key));
    }

    template <class T> T defaulted(std::string_view key, T fallback) const {
        const auto value = find(key);
        return !value ? std::move(fallback) : decodeJson<T>(*value, pathOf(key));
    }

private:
    std::string pathOrRoot() const { return path_.empty() ? "the record" : "\"" + path_ + "\""; }
    JsonValue object_;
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
    // Hands the object over, leaving the builder empty: a copy would take the record's whole tree
    // again, once for every level of nesting above each value.
    Json build() { return std::move(object_); }

private:
    Json object_ = Json::object();
};

// ---- primitives ------------------------------------------------------------------------------

template <> struct JsonCoding<bool> {
    static bool decode(const JsonValue& j, const std::string& path) {
        if (j.kind() != JsonValue::Kind::boolean) {
            throwTypeMismatch(path, "a Bool", j);
        }
        return j.boolValue();
    }
    static Json encode(bool v) { return v; }
};

template <std::integral T>
requires(!std::same_as<T, bool>) struct JsonCoding<T> {
    static T decode(const JsonValue& j, const std::string& path) {
        switch (j.kind()) {
        case JsonValue::Kind::unsignedInteger: {
            const auto v = j.unsignedValue();
            if (v <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                return static_cast<T>(v);
            }
            break;
        }
        case JsonValue::Kind::integer: {
            const auto v = j.integerValue();
            if (std::in_range<T>(v)) {
                return static_cast<T>(v);
            }
            break;
        }
        case JsonValue::Kind::real: {
            // A whole number written with a fraction part ("72.0") still reads as an integer.
            const double v = j.realValue();
            // A 64-bit maximum rounds up to a power of two as a double, so it is excluded; smaller
            // types' maximums are exact and included.
            const double max = static_cast<double>(std::numeric_limits<T>::max());
            const bool withinMax = std::numeric_limits<T>::digits <= 53 ? v <= max : v < max;
            if (std::isfinite(v) && std::trunc(v) == v &&
                v >= static_cast<double>(std::numeric_limits<T>::min()) && withinMax) {
                return static_cast<T>(v);
            }
            break;
        }
        default:
            throwTypeMismatch(path, "an integer", j);
        }
        throw DecodingError(codingPlace(path) + ": number " + j.numberText() +
                            " does not fit the integer type.");
    }
    static Json encode(T v) { return v; }
};

template <std::floating_point T> struct JsonCoding<T> {
    static T decode(const JsonValue& j, const std::string& path) {
        if (!j.isNumber()) {
            throwTypeMismatch(path, "a number", j);
        }
        return j.number<T>();
    }
    static Json encode(T v) { return static_cast<double>(v); }
};

template <> struct JsonCoding<std::string> {
    static std::string decode(const JsonValue& j, const std::string& path) {
        if (j.kind() != JsonValue::Kind::string) {
            throwTypeMismatch(path, "a String", j);
        }
        return std::string(j.stringValue());
    }
    static Json encode(const std::string& v) { return v; }
};

// Dates are ISO 8601 text in UTC with whole seconds; any other form fails the record.
template <> struct JsonCoding<Date> {
    static Date decode(const JsonValue& j, const std::string& path);
    static Json encode(const Date& v) { return v.iso8601(); }
};

// Byte strings are Base64 text.
template <> struct JsonCoding<Bytes> {
    static Bytes decode(const JsonValue& j, const std::string& path);
    static Json encode(const Bytes& v) { return Json::binary(v); }
};

template <> struct JsonCoding<Uuid> {
    static Uuid decode(const JsonValue& j, const std::string& path);
    static Json encode(const Uuid& v) { return v.uuidString(); }
};

template <class T> struct JsonCoding<std::vector<T>> {
    static std::vector<T> decode(const JsonValue& j, const std::string& path) {
        if (j.kind() != JsonValue::Kind::array) {
            throwTypeMismatch(path, "an Array", j);
        }
        // Not reserved ahead from the element count: what a foreign file holds could then cost
        // the record's size for every two bytes of text before its first element fails.
        std::vector<T> out;
        j.forEachElement([&](const JsonValue& element) {
            out.push_back(decodeJson<T>(element, path + "[" + std::to_string(out.size()) + "]"));
        });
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
    static std::map<std::string, T> decode(const JsonValue& j, const std::string& path) {
        if (!j.isObject()) {
            throwTypeMismatch(path, "a Dictionary", j);
        }
        // A repeated key keeps its last value, and the members decode in key order, so that the
        // first failure named is the same whatever order the file holds them in.
        std::map<std::string_view, JsonValue> members;
        j.forEachMember(
            [&](std::string_view key, const JsonValue& value) { members.insert_or_assign(key, value); });
        std::map<std::string, T> out;
        for (const auto& [key, value] : members) {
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
E decodeRawEnum(const JsonValue& j, const std::string& path, const RawValueTable<E, N>& table,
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
    JsonValue payload;
    std::string path;
};
PayloadCase decodePayloadCase(const JsonValue& j, const std::string& path,
                              std::initializer_list<std::string_view> cases);
Json encodePayloadCase(const std::string& name, Json payload = Json::object());

} // namespace korvane
