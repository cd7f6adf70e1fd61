#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The value of one hexadecimal digit in either letter case; nullopt for any other character.
std::optional<unsigned> hexDigitValue(char c);

// Whether the bytes are well-formed UTF-8: no stray, overlong or truncated sequence, no surrogate.
bool isValidUtf8(std::string_view text);

// The text with ASCII capitals lowered; other bytes (UTF-8 included) stay as they are.
std::string asciiLowercased(std::string_view text);

// The text without the white space and line breaks (any Unicode white space) at either end.
std::string trimmingWhitespaceAndNewlines(std::string_view text);

// Whether two texts are equal once letter case is folded (full Unicode case folding, not
// locale-aware).
bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace korvane
