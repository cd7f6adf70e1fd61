#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// A 128-bit identifier; new ones are random (version 4). Text is upper case with hyphens.
class Uuid {
public:
    Uuid() = default; // all zero
    static Uuid random();
    // Accepts the 8-4-4-4-12 hexadecimal form in either letter case.
    static std::optional<Uuid> parse(std::string_view text);

    std::string uuidString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    auto operator<=>(const Uuid&) const = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace korvane

template <> struct std::hash<korvane::Uuid> {
    std::size_t operator()(const korvane::Uuid& id) const noexcept;
};
