// A file system whose reads are held, as on a network or user-space file system that stops
// answering: mounted (FUSE, spoken to directly, so no library is needed; mounting needs root) on
// the folder given, every name in it is a regular file whose text is the second argument, and every
// read of one waits, unanswered, until "release" comes on standard input; reads after that are
// answered at once. Standard output says "mounted" once the folder is mounted and "held" for each
// read held. A read whose reader is killed is answered with EINTR, as most file systems answer an
// interrupted request, unless "--ignore-interrupts" is given: then the reader stays in the kernel
// until the read is released. "--give-up-after SECONDS" answers reads still held then with EIO
// and says "gave up". "--hold-opens" holds the opening of a file as a read is held, so that its
// opener waits before it learns anything of the file. At the end of standard input the folder is
// unmounted, which fails every request still held, and the program ends.
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint64_t fileNode = 2;

int device = -1;
std::string text;

void reply(std::uint64_t unique, int error, const void* body = nullptr, std::size_t size = 0) {
    fuse_out_header header{};
    header.len = static_cast<std::uint32_t>(sizeof header + size);
    header.error = -error;
    header.unique = unique;
    std::vector<char> message(sizeof header + size);
    std::memcpy(message.data(), &header, sizeof header);
    if (size > 0) {
        std::memcpy(message.data() + sizeof header, body, size);
    }
    // A request whose reader went away is refused by the kernel: nothing to do about it.
    if (::write(device, message.data(), message.size()) < 0) {
    }
}

fuse_attr attributes(std::uint64_t node) {
    fuse_attr attr{};
    attr.ino = node;
    attr.nlink = 1;
    if (node == FUSE_ROOT_ID) {
        attr.mode = S_IFDIR | 0755;
    } else {
        attr.mode = S_IFREG | 0644;
        attr.size = text.size();
    }
    attr.blksize = 4096;
    return attr;
}

void answerOpen(std::uint64_t unique) {
    fuse_open_out out{};
    out.fh = 1;
    // No page cache: every read comes here.
    out.open_flags = FOPEN_DIRECT_IO;
    reply(unique, 0, &out, sizeof out);
}

// A read, or with "--hold-opens" an opening, not answered yet.
struct HeldRead {
    std::uint32_t opcode;
    std::uint64_t unique;
    std::uint64_t offset;
    std::uint32_t size;
};

void answerRead(const HeldRead& read) {
    if (read.opcode == FUSE_OPEN) {
        answerOpen(read.unique);
        return;
    }
    const std::size_t from = std::min<std::size_t>(read.offset, text.size());
    const std::size_t count = std::min<std::size_t>(read.size, text.size() - from);
    reply(read.unique, 0, text.data() + from, count);
}

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s FOLDER TEXT [--ignore-interrupts] [--hold-opens] [--give-up-after SECONDS]\n",
                     argv[0]);
        return 2;
    }
    const char* folder = argv[1];
    text = argv[2];
    bool ignoreInterrupts = false;
    bool holdOpens = false;
    int giveUpAfter = 0;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ignore-interrupts") == 0) {
            ignoreInterrupts = true;
        } else if (std::strcmp(argv[i], "--hold-opens") == 0) {
            holdOpens = true;
        } else if (std::strcmp(argv[i], "--give-up-after") == 0 && i + 1 < argc) {
            giveUpAfter = std::atoi(argv[++i]);
        }
    }
    device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device < 0) {
        std::fprintf(stderr, "cannot open /dev/fuse: %s\n", std::strerror(errno));
        return 1;
    }
    const std::string options = "fd=" + std::to_string(device) +
                                ",rootmode=40000,user_id=" + std::to_string(::getuid()) +
                                ",group_id=" + std::to_string(::getgid());
    if (::mount("korvane-held", folder, "fuse.korvane-held", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        std::fprintf(stderr, "cannot mount on %s: %s\n", folder, std::strerror(errno));
        return 1;
    }
    say("mounted");

    const auto started = std::chrono::steady_clock::now();
    std::vector<HeldRead> held;
    bool released = false;
    bool gaveUp = false;
    std::string input;
    std::vector<char> buffer(FUSE_MIN_READ_BUFFER + (1 << 20));
    for (;;) {
        pollfd fds[2] = {{device, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (::poll(fds, 2, 100) < 0 && errno != EINTR) {
            break;
        }
        if (giveUpAfter > 0 && !gaveUp && !held.empty() &&
            std::chrono::steady_clock::now() - started > std::chrono::seconds(giveUpAfter)) {
            gaveUp = true;
            for (const auto& read : held) {
                reply(read.unique, EIO);
            }
            held.clear();
            say("gave up");
        }
        if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            char bytes[256];
            const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (n <= 0) {
                break;
            }
            input.append(bytes, static_cast<std::size_t>(n));
            if (input.find("release\n") != std::string::npos && !released) {
                released = true;
                for (const auto& read : held) {
                    answerRead(read);
                }
                held.clear();
            }
        }
        if ((fds[0].revents & POLLIN) == 0) {
            continue;
        }
        const ssize_t n = ::read(device, buffer.data(), buffer.size());
        if (n < static_cast<ssize_t>(sizeof(fuse_in_header))) {
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == ENOENT)) {
                continue;
            }
            break;
        }
        fuse_in_header in{};
        std::memcpy(&in, buffer.data(), sizeof in);
        const char* body = buffer.data() + sizeof in;
        switch (in.opcode) {
        case FUSE_INIT: {
            fuse_init_in init{};
            std::memcpy(&init, body, sizeof init);
            fuse_init_out out{};
            out.major = FUSE_KERNEL_VERSION;
            out.minor = FUSE_KERNEL_MINOR_VERSION;
            out.max_readahead = init.max_readahead;
            out.max_write = 4096;
            reply(in.unique, 0, &out, sizeof out);
            break;
        }
        case FUSE_LOOKUP: {
            fuse_entry_out out{};
            out.nodeid = fileNode;
            out.attr = attributes(fileNode);
            reply(in.unique, 0, &out, sizeof out);
            break;
        }
        case FUSE_GETATTR: {
            fuse_attr_out out{};
            out.attr = attributes(in.nodeid);
            reply(in.unique, 0, &out, sizeof out);
            break;
        }
        case FUSE_OPENDIR:
            answerOpen(in.unique);
            break;
        case FUSE_OPEN:
        case FUSE_READ: {
            HeldRead request{in.opcode, in.unique, 0, 0};
            if (in.opcode == FUSE_READ) {
                fuse_read_in read{};
                std::memcpy(&read, body, sizeof read);
                request.offset = read.offset;
                request.size = read.size;
            } else if (!holdOpens) {
                answerOpen(in.unique);
                break;
            }
            if (released) {
                answerRead(request);
            } else if (gaveUp) {
                reply(in.unique, EIO);
            } else {
                held.push_back(request);
                say("held");
            }
            break;
        }
        case FUSE_INTERRUPT: {
            fuse_interrupt_in interrupt{};
            std::memcpy(&interrupt, body, sizeof interrupt);
            for (auto it = held.begin(); it != held.end() && !ignoreInterrupts; ++it) {
                if (it->unique == interrupt.unique) {
                    reply(it->unique, EINTR);
                    held.erase(it);
                    break;
                }
            }
            break; // an interrupt itself is never answered
        }
        case FUSE_READDIR:
            reply(in.unique, 0);
            break;
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
            break; // never answered
        case FUSE_RELEASE:
        case FUSE_RELEASEDIR:
        case FUSE_FLUSH:
        case FUSE_ACCESS:
            reply(in.unique, 0);
            break;
        case FUSE_DESTROY:
            reply(in.unique, 0);
            return 0;
        default:
            reply(in.unique, ENOSYS);
            break;
        }
    }
    // Closing the device after the unmount fails every read still held.
    ::umount2(folder, MNT_DETACH);
    ::close(device);
    return 0;
}
