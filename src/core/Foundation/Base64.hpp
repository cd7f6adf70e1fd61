#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

using Bytes = std::vector<std::uint8_t>;

// Standard alphabet with padding, as record files store byte strings.
std::string base64Encode(const Bytes& bytes);
// Strict: padding required, no whitespace or other characters.
std::optional<Bytes> base64Decode(std::string_view text);

} // namespace korvane
