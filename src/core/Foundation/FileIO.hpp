#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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
// The first `maxSize` bytes of a regular file, or all of it when it is shorter; the rest is never
// read. Throws FileError as readFile does, but never for the size.
std::string readFileStart(const std::filesystem::path& path, std::size_t maxSize);

// Writes `bytes` to a temporary file of its own beside `path` and renames it into place, so `path`
// is either its old self or complete, also after a power loss. The temporary file is created
// exclusively under a name nothing holds yet, so nothing left beside `path` can block the save.
// A link is written through: the file it leads to is replaced, in that file's own folder. Throws
// FileError, and the temporary file is removed, on a failure up to the rename; the rename makes
// the save, so a folder that then refuses to be flushed is only logged (once per folder).
void writeFileAtomically(const std::filesystem::path& path, const std::string& bytes);

// The names of the files whose save may have left a temporary file called `name`, read from the
// exact forms our saves give them: ".<target>.<6 letters or digits>.tmp", and ".<target>.tmp" as
// earlier versions named them. Empty when `name` has neither form. A hidden "*.tmp" of another
// program (".syncthing.<name>.tmp", ".notes.tmp") may have one of these forms too: only the caller
// knows which targets are its own.
std::vector<std::string> temporaryFileTargets(std::string_view name);

// Removes a temporary file that a killed save left behind, and logs it. Only a plain file is
// removed: a folder or a link under such a name is not ours, and blocks no save since each save
// takes a name of its own. Only for a folder that no one else saves into while we run.
void removeStaleTemporaryFile(const std::filesystem::path& file);

// Removes the temporary files that killed saves of `path` left beside where its saves land
// (see temporaryFileTargets), as removeStaleTemporaryFile does; nothing else.
void removeStaleTemporaryFilesOf(const std::filesystem::path& path);

} // namespace korvane
