#pragma once

#include "Foundation/Json.hpp"

#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace korvane {

// Marks the enumerations whose stored form is their raw text, so one JSON coding serves them all.
struct RawEnumTag {};

// An enumeration with text raw values, built on a `Cases` struct that declares `enum Value`.
// `Derived` lists each case with its raw text, in declaration order, as
// `static constexpr RawValueTable<Value, N> rawValues`; the raw texts, the order of all cases and
// the lookup by text then all come from that one table.
template <class Derived, class Cases> class RawEnum : public Cases, public RawEnumTag {
public:
    using Value = typename Cases::Value;

    constexpr RawEnum(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // Exact match, letter case included.
    static std::optional<Derived> fromRawValue(std::string_view raw) {
        if (auto value = enumFromRawValue(raw, Derived::rawValues)) {
            return Derived(*value);
        }
        return std::nullopt;
    }
    static const std::vector<Derived>& allCases() {
        static const std::vector<Derived> cases = [] {
            std::vector<Derived> all;
            for (const auto& [value, raw] : Derived::rawValues) {
                all.push_back(Derived(value));
            }
            return all;
        }();
        return cases;
    }
    std::string_view rawValue() const { return rawValueOf(value_, Derived::rawValues); }

private:
    Value value_;
};

template <class T>
requires std::is_base_of_v<RawEnumTag, T>
struct JsonCoding<T> {
    static T decode(const JsonValue& j, const std::string& path) {
        const auto raw = decodeJson<std::string>(j, path);
        if (auto value = T::fromRawValue(raw)) {
            return *value;
        }
        throw DecodingError(codingPlace(path) + ": cannot initialize from invalid String value " + raw + ".");
    }
    static Json encode(const T& value) { return std::string(value.rawValue()); }
};

} // namespace korvane
