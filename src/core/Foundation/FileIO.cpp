#include "Foundation/FileIO.hpp"

#include "Foundation/FileDescriptor.hpp"
#include "Foundation/FileFaultInjection.hpp"
#include "Foundation/Logger.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace korvane {
namespace {

// What makes each temporary file's name its own: this many letters or digits drawn at random.
constexpr std::size_t temporaryNameLetters = 6;
constexpr std::string_view temporaryNameAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error) {
    throw FileError(what + " \"" + path.filename().string() + "\": " + std::strerror(error));
}

// Where a save of `path` lands: `path` itself, or the file at the end of its chain of links, so
// that a link (to a copy kept with the user's other settings, say) still leads to what was saved.
std::filesystem::path linkTarget(const std::filesystem::path& path) {
    std::filesystem::path target = path;
    // As many links as the system itself follows in one path; a longer chain is a loop.
    for (int followed = 0; followed <= 40; ++followed) {
        std::error_code error;
        const auto status = std::filesystem::symlink_status(target, error);
        if (!std::filesystem::is_symlink(status)) {
            return target;
        }
        const std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error) {
            fail("Couldn't follow the link", path, error.value());
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    fail("Couldn't follow the link", path, ELOOP);
}

// A temporary file beside `target` under a name no one held before: ".<name>.<6 letters>.tmp",
// created exclusively and never through a link, so nothing left under any such name (a file, a
// folder or a link from a killed save or from someone else) can block or redirect the save.
std::pair<FileDescriptor, std::filesystem::path> createTemporaryFile(const std::filesystem::path& target) {
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, temporaryNameAlphabet.size() - 1);
    // An entry already under a freshly drawn name is a rare accident: a few tries find a free one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string unique(temporaryNameLetters, ' ');
        for (char& letter : unique) {
            letter = temporaryNameAlphabet[pick(random)];
        }
        std::filesystem::path temporary =
            target.parent_path() / ("." + target.filename().string() + "." + unique + ".tmp");
        FileDescriptor fd(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (fd.get() >= 0) {
            return {std::move(fd), std::move(temporary)};
        }
        if (errno != EEXIST) {
            break;
        }
    }
    fail("Couldn't create a file for", target, errno);
}

ssize_t writeSome(int fd, const char* data, std::size_t size) {
    if (const int error = FileFaultInjection::errorFor(FileFaultInjection::Call::write)) {
        errno = error;
        return -1;
    }
    return ::write(fd, data, size);
}

int flush(int fd, FileFaultInjection::Call call) {
    if (const int error = FileFaultInjection::errorFor(call)) {
        errno = error;
        return -1;
    }
    return ::fsync(fd);
}

// The rename lives in the folder: until the folder is flushed too, a power loss can undo a save.
// The rename has made the save all the same, so a folder that refuses to be flushed (some file
// systems do, with EINVAL) fails nothing; it is told once, not at every save.
void flushFolder(const std::filesystem::path& folder) {
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0 && flush(directory.get(), FileFaultInjection::Call::flushFolder) == 0) {
        return;
    }
    const int error = errno;
    static std::set<std::filesystem::path> refusing;
    if (refusing.insert(folder).second) {
        Logger::persistence().notice(
            "The folder %s cannot be flushed (%s): saves there are complete, but a power loss may undo the "
            "latest.",
            folder.string(), std::strerror(error));
    }
}

} // namespace

namespace {

enum class PastLimit { refuse, cut };

// Reads a regular file up to `maxSize` bytes; past it the file is refused or cut there.
std::string readRegularFile(const std::filesystem::path& path, std::size_t maxSize, PastLimit pastLimit) {
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer; the
    // type is then checked on what was opened, so a link to a device is refused like the device.
    if (const int error = FileFaultInjection::errorFor(FileFaultInjection::Call::read)) {
        fail("Couldn't open", path, error);
    }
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
    if (pastLimit == PastLimit::refuse && static_cast<std::uintmax_t>(status.st_size) > maxSize) {
        throw tooLarge();
    }
    // Room past the end lets the JSON parser read the text in place, in whole blocks, instead of
    // copying it into a padded buffer of its own.
    static constexpr std::size_t parserPadding = 64;
    std::string bytes;
    bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(status.st_size), maxSize) + parserPadding);
    char buffer[65536];
    while (true) {
        // One byte past the limit tells a file that goes on from one that ends there.
        const std::size_t wanted = std::min(sizeof buffer, maxSize + 1 - bytes.size());
        const ssize_t n = ::read(fd.get(), buffer, wanted);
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
            if (pastLimit == PastLimit::refuse) {
                throw tooLarge();
            }
            bytes.append(buffer, maxSize - bytes.size());
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

} // namespace

std::string readFile(const std::filesystem::path& path, std::size_t maxSize) {
    return readRegularFile(path, maxSize, PastLimit::refuse);
}

std::string readFileStart(const std::filesystem::path& path, std::size_t maxSize) {
    return readRegularFile(path, maxSize, PastLimit::cut);
}

void writeFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
    const std::filesystem::path target = linkTarget(path);
    auto created = createTemporaryFile(target);
    FileDescriptor& fd = created.first;
    const std::filesystem::path& temporary = created.second;
    const auto failAndRemove = [&temporary](const std::string& what, const std::filesystem::path& file) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(what, file, error);
    };
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = writeSome(fd.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failAndRemove("Couldn't write", path);
        }
        written += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, so that a crash cannot leave a short file under the real name.
    if (flush(fd.get(), FileFaultInjection::Call::flushFile) != 0 || ::close(fd.release()) != 0) {
        failAndRemove("Couldn't write", path);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        failAndRemove("Couldn't save", path);
    }
    flushFolder(target.has_parent_path() ? target.parent_path() : ".");
}

std::vector<std::string> temporaryFileTargets(std::string_view name) {
    static constexpr std::string_view suffix = ".tmp";
    std::vector<std::string> targets;
    // A dot, a target of at least one character, and the suffix.
    if (name.size() < 1 + 1 + suffix.size() || !name.starts_with('.') || !name.ends_with(suffix)) {
        return targets;
    }
    const std::string_view stem = name.substr(1, name.size() - 1 - suffix.size());
    const std::size_t uniqueSize = temporaryNameLetters;
    if (stem.size() > uniqueSize + 1 && stem[stem.size() - uniqueSize - 1] == '.' &&
        std::all_of(stem.end() - static_cast<std::ptrdiff_t>(uniqueSize), stem.end(),
                    [](char c) { return temporaryNameAlphabet.find(c) != std::string_view::npos; })) {
        targets.emplace_back(stem.substr(0, stem.size() - uniqueSize - 1));
    }
    targets.emplace_back(stem);
    return targets;
}

void removeStaleTemporaryFile(const std::filesystem::path& file) {
    // Only plain files are removed: a folder or a link under such a name is not ours, and blocks no
    // save since each save takes a name of its own.
    std::error_code error;
    if (std::filesystem::symlink_status(file, error).type() != std::filesystem::file_type::regular) {
        return;
    }
    if (std::filesystem::remove(file, error)) {
        Logger::persistence().info("Removed %s, left by an interrupted save.", file.filename().string());
    }
}

void removeStaleTemporaryFilesOf(const std::filesystem::path& path) {
    std::filesystem::path target;
    try {
        target = linkTarget(path);
    } catch (const FileError&) {
        return; // a chain of links that never ends: no save lands anywhere
    }
    const std::string targetName = target.filename().string();
    std::error_code error;
    std::filesystem::directory_iterator entries(target.has_parent_path() ? target.parent_path() : ".", error);
    for (const auto end = std::filesystem::directory_iterator(); !error && entries != end;
         entries.increment(error)) {
        const auto targets = temporaryFileTargets(entries->path().filename().string());
        if (std::find(targets.begin(), targets.end(), targetName) != targets.end()) {
            removeStaleTemporaryFile(entries->path());
        }
    }
}

} // namespace korvane
