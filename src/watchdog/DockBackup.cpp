/*
 * Turns the saved Dock preferences from JSON text into typed entries ready to be written to a
 * preference domain. parseDockBackup checks the outer shape and passes each entry to entryValue,
 * which tries the readers of the type table in turn. A reader answers nullopt for a value it
 * cannot represent, and the search goes on with the next type. Bad input therefore ends in fewer
 * entries or none, not in an exception.
 */
#include "DockBackup.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace korvane::watchdog {
namespace {

using Json = nlohmann::json;

std::optional<PreferenceValue> boolValue(const Json& value) {
    if (!value.is_boolean()) {
        return std::nullopt;
    }
    return value.get<bool>();
}

std::optional<PreferenceValue> intValue(const Json& value) {
    // Tested before is_number_integer, which is also true for unsigned numbers:
    // 9223372036854775808 must be refused here, since converting it below would turn it negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    // A whole number written with a fraction ("48.0") is an integer too, as the application reads
    // it; 2^63 itself is a double but no 64-bit integer.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The range is tested before the cast, which is undefined for a double outside 64 bits:
        // -3.0 gives -3, while 0.5 and 1e300 give nothing.
        if (std::isfinite(number) && std::trunc(number) == number && number >= -0x1p63 && number < 0x1p63) {
            return static_cast<std::int64_t>(number);
        }
    }
    return std::nullopt;
}

std::optional<PreferenceValue> doubleValue(const Json& value) {
    // Whole numbers count too, so {"double": {"_0": 1}} reads as 1.0.
    if (!value.is_number()) {
        return std::nullopt;
    }
    return value.get<double>();
}

std::optional<PreferenceValue> stringValue(const Json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    return value.get<std::string>();
}

struct TypeReader {
    const char* name;
    std::optional<PreferenceValue> (*read)(const Json&);
};

// The order decides between type names when an entry carries more than one.
constexpr TypeReader typeReaders[] = {
    {"bool", boolValue},
    {"int", intValue},
    {"double", doubleValue},
    {"string", stringValue},
};

std::optional<PreferenceValue> entryValue(const Json& entry) {
    for (const TypeReader& reader : typeReaders) {
        const auto payload = entry.find(reader.name);
        if (payload == entry.end() || !payload->is_object()) {
            continue;
        }
        const auto value = payload->find("_0");
        if (value == payload->end()) {
            continue;
        }
        if (std::optional<PreferenceValue> read = reader.read(*value)) {
            return read;
        }
    }
    return std::nullopt;
}

} // namespace

std::vector<BackupEntry> parseDockBackup(std::string_view json) {
    // The false turns exceptions off; malformed text gives a discarded value, which is no object.
    const Json document = Json::parse(json, nullptr, false);
    if (!document.is_object()) {
        return {};
    }
    const auto values = document.find("values");
    // One entry that is not an object rejects the whole backup, whereas an object without a usable
    // type only loses its own key.
    if (values == document.end() || !values->is_object() ||
        !std::all_of(values->begin(), values->end(), [](const Json& entry) { return entry.is_object(); })) {
        return {};
    }
    std::vector<BackupEntry> entries;
    for (const auto& [key, entry] : values->items()) {
        if (std::optional<PreferenceValue> value = entryValue(entry)) {
            entries.push_back({key, std::move(*value)});
        }
    }
    return entries;
}

} // namespace korvane::watchdog
