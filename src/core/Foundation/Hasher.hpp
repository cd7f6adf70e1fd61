#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace korvane {

// An enumeration with text raw values (RawEnum): a class that converts to the case it holds.
template <class T>
concept CaseValue = std::is_class_v<T> && requires {
    typename T::Value;
} && std::is_enum_v<typename T::Value> && std::is_convertible_v<T, typename T::Value>;

// Feeds a value's fields, in order, into one hash: the one way the records hash, so that every
// record's hash agrees with its equality in the same way.
//   Hasher hasher;
//   hasher.combine(id, name, frame);
//   return hasher.finalize();
// Numbers hash by value: a real number by its bit pattern, with negative zero taken as zero
// (the two compare equal). An optional feeds whether it holds a value, a list its length, so
// that neighbouring fields cannot trade values unseen. Any other type hashes with its std::hash.
class Hasher {
public:
    template <class... T> Hasher& combine(const T&... values) {
        (add(values), ...);
        return *this;
    }

    std::size_t finalize() const { return static_cast<std::size_t>(state_); }

private:
    void mix(std::uint64_t word) {
        // The 64-bit golden ratio and two shifts spread each word over the whole state.
        state_ ^= word + 0x9E3779B97F4A7C15ULL + (state_ << 6) + (state_ >> 2);
    }

    void add(bool value) { mix(value ? 1 : 0); }
    void add(double value) { mix(value == 0 ? 0 : std::bit_cast<std::uint64_t>(value)); }
    void add(std::string_view text) { mix(std::hash<std::string_view>{}(text)); }
    void add(const std::string& text) { add(std::string_view(text)); }
    template <class T> void add(const std::optional<T>& value) {
        add(value.has_value());
        if (value) {
            add(*value);
        }
    }
    template <class T> void add(const std::vector<T>& values) {
        mix(values.size());
        for (const auto& value : values) {
            add(value);
        }
    }
    template <class T> void add(const T& value) {
        if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            mix(static_cast<std::uint64_t>(value));
        } else if constexpr (CaseValue<T>) {
            mix(static_cast<std::uint64_t>(static_cast<typename T::Value>(value)));
        } else {
            mix(std::hash<T>{}(value));
        }
    }

    std::uint64_t state_ = 0;
};

} // namespace korvane
