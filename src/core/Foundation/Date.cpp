/*
 * Converts between seconds since 1970 and text, working out UTC dates by its own day arithmetic
 * and leaving time zone rules to the C library for the local stamp. Parsing checks layout, then
 * field ranges, then the zone, before it subtracts the offset to reach UTC.
 */
#include "Foundation/Date.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace korvane {
namespace {

// Proleptic Gregorian calendar conversions between days since 1970-01-01 and a civil date.
constexpr long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days. 1970-01-01 gives era 4 and doe 135080, so 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

struct Civil {
    long long year;
    unsigned month;
    unsigned day;
};

constexpr Civil civilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days so that dividing by 365 gives the year; the era's last day, 146096,
    // becomes 145999 and yields 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // Month 0 here is March, so 10 and 11 are January and February, which the return line moves
    // into the next year.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<long long>(yoe) + era * 400 + (m <= 2), m, d};
}

// Accepts digits only, without sign or space; on failure `out` may already have been changed.
bool readDigits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) {
        return false;
    }
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// The month must be 1 to 12, since it indexes the table; fromIso8601 tests that first.
unsigned daysInMonth(long long year, int month) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

std::string Date::iso8601() const {
    const auto whole = static_cast<long long>(std::floor(seconds_));
    long long days = whole / 86400;
    long long secondsOfDay = whole % 86400;
    // The remainder takes the sign of the dividend: -1 becomes second 86399 of day -1, so
    // 1969-12-31T23:59:59Z.
    if (secondsOfDay < 0) {
        secondsOfDay += 86400;
        days -= 1;
    }
    const Civil c = civilFromDays(days);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", c.year, c.month, c.day,
                  secondsOfDay / 3600, secondsOfDay / 60 % 60, secondsOfDay % 60);
    return buffer;
}

std::optional<Date> Date::fromIso8601(std::string_view text) {
    int year, month, day, hour, minute, second;
    // The length test comes first because the later ones index the text directly; 20 is the 19
    // fixed characters and at least one for the zone.
    if (text.size() < 20 || !readDigits(text, 0, 4, year) || text[4] != '-' ||
        !readDigits(text, 5, 2, month) || text[7] != '-' || !readDigits(text, 8, 2, day) || text[10] != 'T' ||
        !readDigits(text, 11, 2, hour) || text[13] != ':' || !readDigits(text, 14, 2, minute) ||
        text[16] != ':' || !readDigits(text, 17, 2, second)) {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const std::string_view zone = text.substr(19);
    long long offset = 0;
    if (zone != "Z") {
        int zh, zm;
        const bool colon = zone.size() == 6 && zone[3] == ':';
        const bool plain = zone.size() == 5;
        if ((!colon && !plain) || (zone[0] != '+' && zone[0] != '-') || !readDigits(zone, 1, 2, zh) ||
            !readDigits(zone, colon ? 4 : 3, 2, zm) || zh > 23 || zm > 59) {
            return std::nullopt;
        }
        // Positive when local time is ahead of UTC: "+02:00" gives 7200, and subtracting it turns
        // 01:00 into 23:00 the day before.
        offset = (zh * 3600LL + zm * 60LL) * (zone[0] == '-' ? -1 : 1);
    }
    const long long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const long long seconds = days * 86400 + hour * 3600LL + minute * 60LL + second - offset;
    // Only a date that is written back in this form is accepted: an offset must not carry it out
    // of years 0000 to 9999, or the record holding it would not read at the next start.
    const long long utcDays = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const long long utcYear = civilFromDays(utcDays).year;
    // For example, 0000-01-01T00:00:00+01:00 falls in year -1 and is refused.
    if (utcYear < 0 || utcYear > 9999) {
        return std::nullopt;
    }
    return Date(static_cast<double>(seconds));
}

std::string Date::localStamp() const {
    const auto whole = static_cast<std::time_t>(std::floor(seconds_));
    std::tm local{};
    localtime_r(&whole, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d_%H%M%S", &local);
    return buffer;
}

} // namespace korvane
