#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The value of one hexadecimal digit in either letter case; nullopt for any other character.
std::optional<unsigned> hexDigitValue(char c);

// The text with ASCII capitals lowered; other bytes (UTF-8 included) stay as they are.
std::string asciiLowercased(std::string_view text);

// The UTF-8 text without the white space and line breaks at either end (Unicode's spaces, tabs,
// line and paragraph separators included).
std::string trimmingWhitespaceAndNewlines(std::string_view text);

} // namespace korvane
