#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane {

// A file operation failed; the message is the system's description of why.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Larger than any file the system reads whole (records, preference lists, desktop entries);
// anything past it is refused rather than read until memory runs out.
inline constexpr std::size_t maxReadFileSize = 64 * 1024 * 1024;

// Reads a whole regular file (a link to one included). Throws FileError for anything else (a
// folder, a FIFO, a device), for a file past `maxSize` bytes, a missing file or a read error.
std::string readFile(const std::filesystem::path& path, std::size_t maxSize = maxReadFileSize);

// Writes `bytes` to the temporary file beside `path` and renames it into place, then flushes the
// folder, so `path` is either its old self or complete, also after a power loss. Throws
// FileError; the temporary file is removed on failure.
void writeFileAtomically(const std::filesystem::path& path, const std::string& bytes);

// The one temporary file a save of `path` goes through: ".<name>.tmp" beside it.
std::filesystem::path temporaryFileFor(const std::filesystem::path& path);
// Whether a file name has the form of a temporary file of ours (".<name>.tmp").
bool isTemporaryFileName(std::string_view name);

} // namespace korvane
