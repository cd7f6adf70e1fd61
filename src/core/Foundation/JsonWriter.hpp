#pragma once

#include "Foundation/Json.hpp"

#include <string>

namespace korvane {

// The one JSON writer. Record files use the pretty form: two-space indentation, `"key" : value`,
// keys sorted at every level, "/" written as "\/", numbers in their shortest form that reads back
// the same (72, not 72.0), byte strings as Base64. Small state files use the compact form, with the
// same escaping and key order and no whitespace. Non-finite numbers throw EncodingError.
std::string writeJsonPretty(const Json& value);
std::string writeJsonCompact(const Json& value);

} // namespace korvane
