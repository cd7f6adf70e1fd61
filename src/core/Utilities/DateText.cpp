/*
 * Turns dates into text and clock fields through ICU. Both format overloads differ only in how
 * they build the formatter, then share one helper that sets the zone and renders UTF-8. Each call
 * builds its own formatter or calendar, so calls share nothing here but ICU's default locale. A
 * formatter that cannot be built gives an empty string, a calendar 0:00:00.
 */
#include "Utilities/DateText.hpp"

#include <memory>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace korvane {
namespace {

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

icu::Locale localeNamed(std::string_view identifier) {
    // ICU wants a null-terminated name, which a string_view does not promise, hence the copy.
    return identifier.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(identifier).c_str());
}

std::unique_ptr<icu::TimeZone> icuZone(const TimeZone& zone) {
    // ICU answers an identifier it does not know with a zone that behaves as GMT, not with null.
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(unicode(zone.identifier())));
}

// ICU counts milliseconds since 1970.
UDate udate(Date date) {
    return date.timeIntervalSince1970() * 1000.0;
}

std::string formatted(icu::DateFormat& formatter, Date date, const TimeZone& zone) {
    // The formatter takes ownership, hence release(). Without this step it would render in ICU's
    // default zone.
    formatter.adoptTimeZone(icuZone(zone).release());
    icu::UnicodeString text;
    formatter.format(udate(date), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::DateFormat::EStyle icuStyle(DateText::Style style) {
    switch (style) {
    case DateText::Style::none:
        return icu::DateFormat::kNone;
    case DateText::Style::shortStyle:
        return icu::DateFormat::kShort;
    case DateText::Style::mediumStyle:
        return icu::DateFormat::kMedium;
    }
    return icu::DateFormat::kNone;
}

} // namespace

std::string DateText::currentLocale() {
    return icu::Locale::getDefault().getName();
}

std::string DateText::format(Date date, std::string_view pattern, const TimeZone& zone,
                             std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(unicode(pattern), localeNamed(locale), status);
    if (U_FAILURE(status)) {
        return {};
    }
    return formatted(formatter, date, zone);
}

std::string DateText::format(Date date, Style dateStyle, Style timeStyle, const TimeZone& zone,
                             std::string_view locale) {
    const std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createDateTimeInstance(
        icuStyle(dateStyle), icuStyle(timeStyle), localeNamed(locale)));
    if (!formatter) {
        return {};
    }
    return formatted(*formatter, date, zone);
}

DateText::ClockTime DateText::clockTime(Date date, const TimeZone& zone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icuZone(zone).release(), status);
    if (U_FAILURE(status)) {
        return {};
    }
    calendar.setTime(udate(date), status);
    const auto field = [&](UCalendarDateFields which) {
        // Each field works on its own copy of the status: a failed setTime makes all three 0,
        // while one unreadable field leaves the others intact. 13:05:09 in the zone gives {13, 5,
        // 9}.
        UErrorCode fieldStatus = status;
        const int32_t value = calendar.get(which, fieldStatus);
        return U_FAILURE(fieldStatus) ? 0 : value;
    };
    return {field(UCAL_HOUR_OF_DAY), field(UCAL_MINUTE), field(UCAL_SECOND)};
}

} // namespace korvane
