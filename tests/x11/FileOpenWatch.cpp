#include "FileOpenWatch.hpp"

#include <array>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace korvane::test {

FileOpenWatch::FileOpenWatch() : events_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FileOpenWatch::~FileOpenWatch() {
    for (const int writer : writers_) {
        ::close(writer);
    }
    if (events_ >= 0) {
        ::close(events_);
    }
}

void FileOpenWatch::watch(const std::filesystem::path& file) {
    if (events_ < 0 || ::inotify_add_watch(events_, file.c_str(), IN_OPEN) < 0) {
        return; // never opened, as the test then says
    }
    std::error_code unknown;
    if (std::filesystem::is_fifo(file, unknown)) {
        fifos_.push_back(file);
    }
}

bool FileOpenWatch::opened() {
    std::array<char, 4096> buffer{};
    while (events_ >= 0 && ::read(events_, buffer.data(), buffer.size()) > 0) {
        opened_ = true;
    }
    opened_ = opened_ || fifoHasAReader();
    return opened_;
}

bool FileOpenWatch::fifoHasAReader() {
    for (const auto& fifo : fifos_) {
        // Without blocking, a FIFO opens for writing only when a process has it open for reading,
        // also one still waiting in its opening.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) {
            writers_.push_back(writer);
            return true;
        }
    }
    return false;
}

} // namespace korvane::test
