#pragma once

#include "ImageReaderWire.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace korvane::imagereader {

// A regular file that another program chose, open for reading. Opening never waits for a writer
// (a FIFO) nor makes a terminal the reader's own, and anything but a regular file is refused
// before a byte is read.
class OutsideFile {
public:
    // The file at `path`; nullopt when there is no regular file there that can be opened.
    static std::optional<OutsideFile> open(const char* path);
    OutsideFile(OutsideFile&& other) noexcept;
    OutsideFile& operator=(OutsideFile&&) = delete;
    ~OutsideFile();

    const FileStamp& stamp() const { return stamp_; }
    // Its first `limit` bytes or fewer; nullopt when a read fails.
    std::optional<std::string> read(std::uint64_t limit) const;

private:
    OutsideFile(int descriptor, const FileStamp& stamp) : descriptor_(descriptor), stamp_(stamp) {}

    int descriptor_;
    FileStamp stamp_;
};

} // namespace korvane::imagereader
