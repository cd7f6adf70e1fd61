#include "Foundation/FileIO.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace korvane {
namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error) {
    throw FileError(what + " \"" + path.filename().string() + "\": " + std::strerror(error));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

} // namespace

std::string readFile(const std::filesystem::path& path, std::size_t maxSize) {
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer; the
    // type is then checked on what was opened, so a link to a device is refused like the device.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        fail("Couldn't open", path, errno);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        fail("Couldn't read", path, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        throw FileError("\"" + path.filename().string() + "\" is not a regular file");
    }
    // The size is counted while reading too: files such as those under /proc report none.
    const auto tooLarge = [&] {
        return FileError("\"" + path.filename().string() + "\" is larger than " + std::to_string(maxSize) +
                         " bytes");
    };
    if (static_cast<std::uintmax_t>(status.st_size) > maxSize) {
        throw tooLarge();
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("Couldn't read", path, errno);
        }
        if (n == 0) {
            break;
        }
        if (bytes.size() + static_cast<std::size_t>(n) > maxSize) {
            throw tooLarge();
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

void writeFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
    const std::filesystem::path temporary = temporaryFileFor(path);
    // Truncated, never followed through a link: a temporary file a killed save left behind is
    // simply overwritten.
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        fail("Couldn't create a file for", path, errno);
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::unlink(temporary.c_str());
            fail("Couldn't write", path, error);
        }
        written += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, so that a crash cannot leave a short file under the real name.
    if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail("Couldn't write", path, error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail("Couldn't save", path, error);
    }
    // The rename lives in the folder: until the folder is flushed too, a power loss can undo a
    // save already reported as done.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0 || ::fsync(directory.get()) != 0) {
        fail("Couldn't save", path, errno);
    }
}

std::filesystem::path temporaryFileFor(const std::filesystem::path& path) {
    return path.parent_path() / ("." + path.filename().string() + ".tmp");
}

bool isTemporaryFileName(std::string_view name) {
    return name.size() > 5 && name.front() == '.' && name.ends_with(".tmp");
}

} // namespace korvane
