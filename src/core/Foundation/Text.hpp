#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The value of one hexadecimal digit in either letter case; nullopt for any other character.
std::optional<unsigned> hexDigitValue(char c);

// The most of a title that korvane keeps from another program, a window's or a browser tab's: a
// page sets any title it likes, and a title of megabytes shaped at every paint holds the loop.
inline constexpr std::size_t maxTitleBytes = 4096;

// The longest start of `text` of at most `maxBytes` bytes that splits no UTF-8 sequence.
std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes);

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
