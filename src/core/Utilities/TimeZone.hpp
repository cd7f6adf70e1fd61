#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// A time zone of the system's time-zone database, known by its identifier ("Europe/Paris").
class TimeZone {
public:
    // The zone the system is set to at the moment of the call.
    static TimeZone current();
    // The zone of that identifier; nullopt when the database does not know it.
    static std::optional<TimeZone> named(std::string_view identifier);

    const std::string& identifier() const { return identifier_; }
    bool operator==(const TimeZone&) const = default;

private:
    explicit TimeZone(std::string identifier) : identifier_(std::move(identifier)) {}

    std::string identifier_;
};

} // namespace korvane
