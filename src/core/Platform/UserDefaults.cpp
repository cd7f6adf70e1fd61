#include "Platform/UserDefaults.hpp"

#include "Foundation/ClassicLocaleScope.hpp"
#include "Foundation/Text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace korvane {
namespace {

std::optional<double> parseNumber(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const ClassicLocaleScope classic; // "1.5" is one and a half in every locale
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0') {
        return std::nullopt;
    }
    return value;
}

} // namespace

bool UserDefaults::boolForKey(const std::string& key) const {
    const auto value = object(key);
    if (!value) {
        return false;
    }
    if (const auto truth = truthValue(*value)) {
        return *truth;
    }
    if (const auto* s = value->get<std::string>()) {
        const std::string lower = asciiLowercased(*s);
        return lower == "yes" || lower == "true" || lower == "1";
    }
    return false;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    const auto value = object(key);
    if (!value) {
        return 0;
    }
    if (const auto* b = value->get<bool>()) {
        return *b ? 1 : 0;
    }
    if (const auto* i = value->get<std::int64_t>()) {
        return static_cast<double>(*i);
    }
    if (const auto* d = value->get<double>()) {
        return *d;
    }
    if (const auto* s = value->get<std::string>()) {
        return parseNumber(*s).value_or(0);
    }
    return 0;
}

// Integers and integer text exactly, Bools as 0 or 1, other numbers cut to a whole number; a number
// outside the 64-bit range, or anything else, 0.
std::int64_t UserDefaults::integerForKey(const std::string& key) const {
    const auto value = object(key);
    if (!value) {
        return 0;
    }
    // An integer, or a text spelling one, is taken as it is: through a double it would lose its
    // low digits, and the top of the range would read as out of range.
    if (const auto* i = value->get<std::int64_t>()) {
        return *i;
    }
    if (const auto* s = value->get<std::string>()) {
        std::int64_t exact = 0;
        const char* end = s->data() + s->size();
        if (const auto [at, error] = std::from_chars(s->data(), end, exact);
            error == std::errc() && at == end) {
            return exact;
        }
    }
    // 2^63 is the first double past the largest integer; anything from there on is out of range,
    // which reads as "not an integer", as any other wrong type does.
    constexpr double twoToThe63 = 9223372036854775808.0;
    const double number = doubleForKey(key);
    if (!std::isfinite(number) || number >= twoToThe63 || number < -twoToThe63) {
        return 0;
    }
    return static_cast<std::int64_t>(number);
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    const auto value = object(key);
    if (!value) {
        return std::nullopt;
    }
    if (const auto* s = value->get<std::string>()) {
        return *s;
    }
    if (const auto* i = value->get<std::int64_t>()) {
        return std::to_string(*i);
    }
    if (const auto* d = value->get<double>()) {
        char buffer[64];
        const ClassicLocaleScope classic;
        std::snprintf(buffer, sizeof buffer, "%.17g", *d);
        return std::string(buffer);
    }
    return std::nullopt;
}

} // namespace korvane
