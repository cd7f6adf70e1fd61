#include "OutsideFile.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace korvane::imagereader {

std::optional<OutsideFile> OutsideFile::open(const char* path) {
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    struct stat facts {};
    if (::fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        ::close(descriptor);
        return std::nullopt;
    }
    return OutsideFile(
        descriptor, {static_cast<std::uint64_t>(facts.st_size), facts.st_mtim.tv_sec, facts.st_mtim.tv_nsec});
}

OutsideFile::OutsideFile(OutsideFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), stamp_(other.stamp_) {}

OutsideFile::~OutsideFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

std::optional<std::string> OutsideFile::read(std::uint64_t limit) const {
    // The size the file claims is only a hint (a file system may say 0 and give more, or give
    // without end): reads go on to the end or the limit, the buffer growing from that size.
    std::string bytes;
    bytes.resize(
        static_cast<std::size_t>(std::min<std::uint64_t>(limit, std::max<std::uint64_t>(stamp_.size, 4096))));
    std::size_t filled = 0;
    while (filled < limit) {
        if (filled == bytes.size()) {
            bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit, bytes.size() * 2)));
        }
        const ssize_t count = ::read(descriptor_, bytes.data() + filled, bytes.size() - filled);
        if (count == 0) {
            break;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace korvane::imagereader
