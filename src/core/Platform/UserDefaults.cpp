#include "Platform/UserDefaults.hpp"

#include "Foundation/Text.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace korvane {
namespace {

std::optional<double> parseNumber(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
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

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
    const double value = doubleForKey(key);
    if (!std::isfinite(value) || value >= 9.2e18 || value <= -9.2e18) {
        return 0;
    }
    if (const auto raw = object(key); raw && raw->is<std::int64_t>()) {
        return *raw->get<std::int64_t>();
    }
    return static_cast<std::int64_t>(value);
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
        std::snprintf(buffer, sizeof buffer, "%.17g", *d);
        return std::string(buffer);
    }
    return std::nullopt;
}

} // namespace korvane
