#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace korvane {

// A file operation failed; the message is the system's description of why.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a whole regular file. Throws FileError (a folder, a missing file, a read error).
std::string readFile(const std::filesystem::path& path);

// Writes `bytes` to an auxiliary file beside `path` and renames it into place, so `path` is
// either its old self or complete. Throws FileError; the auxiliary file is removed on failure.
void writeFileAtomically(const std::filesystem::path& path, const std::string& bytes);

// rename(2) with a FileError describing a failure.
void replaceFile(const std::filesystem::path& source, const std::filesystem::path& target);

} // namespace korvane
