#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::watchdog {

// The whole file; nothing when it is missing or cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Replaces the file as a whole through a temporary file beside it, so that a reader never sees half
// a file. False when it could not be written; the target is then left as it was.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view contents);

} // namespace korvane::watchdog
