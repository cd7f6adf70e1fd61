#include "XSession.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <xcb/xcb.h>

namespace korvane::test {

namespace {

using Clock = std::chrono::steady_clock;

// Reads the display number Xvfb writes to -displayfd once it listens.
std::optional<std::string> readDisplayNumber(int fd, std::chrono::milliseconds timeout) {
    std::string text;
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[32];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.find('\n') != std::string::npos) {
            return text.substr(0, text.find('\n'));
        }
    }
    return std::nullopt;
}

// The window manager announces itself on the root with _NET_SUPPORTING_WM_CHECK.
bool waitForWindowManager(const std::string& display, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(c) == 0) {
            xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
            const char name[] = "_NET_SUPPORTING_WM_CHECK";
            std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr), &std::free);
            if (atom) {
                std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
                    xcb_get_property_reply(
                        c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr),
                    &std::free);
                if (property && xcb_get_property_value_length(property.get()) == 4) {
                    xcb_disconnect(c);
                    return true;
                }
            }
        }
        xcb_disconnect(c);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Holds an exclusive lock on a per-user file while it lives.
class StartLock {
public:
    StartLock() {
        const auto path =
            std::filesystem::temp_directory_path() / ("korvane-xvfb-start-" + std::to_string(getuid()));
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0) {
            flock(fd_, LOCK_EX);
        }
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;
    ~StartLock() {
        if (fd_ >= 0) {
            close(fd_); // releases the lock
        }
    }

private:
    int fd_ = -1;
};

// Whether `window` is among the managed windows of _NET_CLIENT_LIST.
bool isManaged(xcb_connection_t* c, xcb_window_t root, xcb_atom_t clientList, xcb_window_t window) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> list(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096),
                               nullptr),
        &std::free);
    if (!list) {
        return false;
    }
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    return std::find(windows, windows + count, window) != windows + count;
}

} // namespace

// openbox announces itself before it manages new windows, and a window mapped in between is never
// managed. A probe window that shows up in _NET_CLIENT_LIST proves the window manager is at work;
// a probe that is passed over is replaced by a new one.
bool waitUntilManaging(const std::string& display, std::chrono::milliseconds timeout) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return false;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const char name[] = "_NET_CLIENT_LIST";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> clientList(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr), &std::free);
    bool managed = false;
    const auto deadline = Clock::now() + timeout;
    while (clientList && !managed && Clock::now() < deadline) {
        const xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(c, probe);
        xcb_flush(c);
        const auto probeDeadline = std::min(deadline, Clock::now() + std::chrono::milliseconds(500));
        while (!managed && Clock::now() < probeDeadline) {
            managed = isManaged(c, screen->root, clientList->atom, probe);
            if (!managed) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        xcb_destroy_window(c, probe);
    }
    xcb_disconnect(c);
    return managed;
}

std::optional<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        return std::nullopt;
    }
    if (pid == 0) {
        // A test killed by its time-out takes its X server and clients with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Children's chatter stays out of the test output.
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execvp(args[0], args.data());
        _exit(127);
    }
    return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, 0)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        stop();
        pid_ = std::exchange(other.pid_, 0);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::isRunning() const {
    return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
}

void ChildProcess::stop() {
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) != 0) {
            pid_ = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

bool hasProgram(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return false;
    }
    std::string folders = path;
    std::size_t start = 0;
    while (start <= folders.size()) {
        const auto end = folders.find(':', start);
        const auto folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty() && access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) {
            return true;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}

std::optional<XSession> XSession::start(std::string& whyNot, const std::string& openboxConfig) {
    for (const char* program : {"Xvfb", "openbox"}) {
        if (!hasProgram(program)) {
            whyNot = std::string(program) + " is not installed (scripts/setup installs it)";
            return std::nullopt;
        }
    }
    // The bounds below only stop a hang: under a parallel test run on a loaded machine a server
    // and its window manager can take many seconds to come up.
    // Servers started at the same moment can both settle on one free display number; one start at
    // a time (a lock shared by every test program of this user) keeps each on its own display.
    const StartLock startLock;
    int fds[2];
    if (pipe(fds) != 0) {
        whyNot = "no pipe for Xvfb's display number";
        return std::nullopt;
    }
    auto server =
        ChildProcess::start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
                             "-nolisten", "tcp", "+extension", "Composite", "+extension", "RENDER"});
    close(fds[1]);
    const auto number = server ? readDisplayNumber(fds[0], std::chrono::seconds(60)) : std::nullopt;
    close(fds[0]);
    if (!number) {
        whyNot = "Xvfb did not start";
        return std::nullopt;
    }
    const std::string display = ":" + *number;
    setenv("DISPLAY", display.c_str(), 1);
    // Terminals the tests start run a plain shell: the user's interactive start-up files can keep
    // every processor busy for seconds (thirty shells each rebuilding a tool's cache at once).
    setenv("SHELL", "/bin/sh", 1);
    std::vector<std::string> wmArgs{"openbox"};
    if (!openboxConfig.empty()) {
        wmArgs.insert(wmArgs.end(), {"--config-file", openboxConfig});
    }
    auto windowManager = ChildProcess::start(wmArgs);
    if (!windowManager || !waitForWindowManager(display, std::chrono::seconds(60)) ||
        !waitUntilManaging(display, std::chrono::seconds(60))) {
        whyNot = "openbox did not come up on " + display;
        return std::nullopt;
    }
    return XSession(display, std::move(*server), std::move(*windowManager));
}

} // namespace korvane::test
