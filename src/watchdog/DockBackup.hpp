#pragma once

#include "PreferenceDomain.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace korvane::watchdog {

struct BackupEntry {
    std::string key;
    PreferenceValue value;

    bool operator==(const BackupEntry&) const = default;
};

// Reads the application's saved Dock preferences: {"values": {<key>: {<type>: {"_0": <value>}}}}.
// Each key takes the first type, in the order bool, int, double, string, whose "_0" holds a value of
// that type; a key with none is left out. A document of another shape yields nothing at all.
std::vector<BackupEntry> parseDockBackup(std::string_view json);

} // namespace korvane::watchdog
