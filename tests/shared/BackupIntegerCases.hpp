#pragma once

// One table for both programs: how the value under "int" in the system-Dock backup reads. The
// application keeps it in core, which the watchdog does not link, so each is tested against this table.
#include <cstdint>
#include <limits>
#include <optional>

namespace korvane::testing {

struct BackupIntegerCase {
    const char* json;                  // the value of "_0"
    std::optional<std::int64_t> value; // nothing: not an integer
};

inline constexpr BackupIntegerCase backupIntegerCases[] = {
    {"48", 48},
    {"48.0", 48}, // a whole number written with a fraction
    {"-3", -3},
    {"4.8e1", 48},
    {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
    {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
    {"-9.223372036854775808e18", std::numeric_limits<std::int64_t>::min()},
    {"48.5", std::nullopt},
    {"9223372036854775808", std::nullopt},
    {"9.3e18", std::nullopt},
    {"1e300", std::nullopt},
    {"\"48\"", std::nullopt},
    {"true", std::nullopt},
    {"null", std::nullopt},
};

} // namespace korvane::testing
