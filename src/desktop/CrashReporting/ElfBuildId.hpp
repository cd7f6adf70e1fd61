#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace korvane {

// The GNU build id of an ELF file in lower-case hexadecimal (what the service calls the code id),
// or nullopt when the file is not a 64-bit ELF file with one.
std::optional<std::string> elfBuildId(const std::filesystem::path& file);

// The debug id the service derives from a build id: its first 16 bytes as a UUID, the first
// three fields read little-endian.
std::string debugIdFromBuildId(const std::string& buildIdHex);

} // namespace korvane
