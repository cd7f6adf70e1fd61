#pragma once

#include "Foundation/Hasher.hpp"

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// A point in time: seconds since 1970-01-01T00:00:00Z.
class Date {
public:
    constexpr Date() = default;
    constexpr explicit Date(double secondsSince1970) : seconds_(secondsSince1970) {}

    // 0001-01-01T00:00:00Z, the earliest date the system uses ("never").
    static constexpr Date distantPast() { return Date(-62135596800.0); }

    constexpr double timeIntervalSince1970() const { return seconds_; }
    constexpr double timeIntervalSince(Date other) const { return seconds_ - other.seconds_; }
    constexpr Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

    // "2024-03-05T07:08:09Z": UTC, whole seconds (fractions dropped), designator Z.
    std::string iso8601() const;
    // Reads the same form; an offset "+hh:mm" or "+hhmm" is accepted in place of Z.
    static std::optional<Date> fromIso8601(std::string_view text);
    // "yyyyMMdd_HHmmss" in the local time zone, for file names.
    std::string localStamp() const;

    constexpr auto operator<=>(const Date&) const = default;

private:
    double seconds_ = 0;
};

} // namespace korvane

template <> struct std::hash<korvane::Date> {
    std::size_t operator()(const korvane::Date& date) const noexcept {
        return korvane::Hasher().combine(date.timeIntervalSince1970()).finalize();
    }
};
