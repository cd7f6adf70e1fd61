#pragma once

#include "Foundation/PropertyList.hpp"

#include <optional>
#include <string>
#include <vector>

namespace korvane {

// A property list as read, less the entries of its top dictionary that could not be read back
// exactly.
struct PropertyListReading {
    // Nullopt for anything truncated, not a list, or a list whose structure is unsound.
    std::optional<PropertyValue> value;
    // The entries of a top-level dictionary left out of `value`, each named by its key or by what
    // is wrong with its key: a value or key that could not be written back exactly as it was read
    // (text that is not UTF-8, an integer outside the signed 64-bit range, a UID, a key that is no
    // text), however deep inside the entry's value. A list whose top is no dictionary keeps nothing
    // of that kind: its value is nullopt.
    std::vector<std::string> leftOut;
};

// Reads a binary or XML property list as readPropertyList does, but keeps every entry of a
// top-level dictionary that reads back exactly even where others do not.
PropertyListReading readPropertyListKeepingReadableValues(const Bytes& data);

} // namespace korvane
