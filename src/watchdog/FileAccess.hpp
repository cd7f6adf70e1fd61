#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::watchdog {

// Far larger than any file the watchdog reads; a file past it is not read.
inline constexpr std::size_t maxReadSize = 1024 * 1024;

// The whole regular file (a link to one included); nothing when it is missing, cannot be read, is
// larger than maxReadSize or is no regular file (a FIFO, a device).
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Replaces the file as a whole through a temporary file beside it, so that a reader never sees half
// a file. False when it could not be written; the target is then left as it was.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view contents);

} // namespace korvane::watchdog
