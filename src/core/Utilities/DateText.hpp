#pragma once

#include "Foundation/Date.hpp"
#include "Utilities/TimeZone.hpp"

#include <string>
#include <string_view>

namespace korvane {

// Dates as a person reads them, through the system's locale data: a pattern of Unicode
// Technical Standard 35 ("HH:mm", "EEE d MMM") or one of the locale's own styles, in a given zone.
class DateText {
public:
    DateText() = delete;

    enum class Style { none, shortStyle, mediumStyle };

    // Hour of the day (0–23), minute and second in a zone, on the Gregorian calendar.
    struct ClockTime {
        int hour = 0;
        int minute = 0;
        int second = 0;
        bool operator==(const ClockTime&) const = default;
    };

    // The locale the user's environment selects, as an identifier ("en_US").
    static std::string currentLocale();

    // `locale` empty means the current locale. A pattern the locale data cannot use gives "".
    static std::string format(Date date, std::string_view pattern, const TimeZone& zone,
                              std::string_view locale = {});
    // Date and time in the locale's own styles; `none` leaves that half out.
    static std::string format(Date date, Style dateStyle, Style timeStyle, const TimeZone& zone,
                              std::string_view locale = {});
    // A component the calendar cannot compute counts as 0.
    static ClockTime clockTime(Date date, const TimeZone& zone);
};

} // namespace korvane
