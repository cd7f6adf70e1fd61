// Starts a program on the current X display and reports, on one line: the milliseconds until the
// window manager manages its first window (_NET_CLIENT_LIST gains a window whose _NET_WM_PID is
// the program's), its resident memory ten seconds after the start, and the CPU it used over the
// following ten idle seconds. Waits for X events, never polls. When the program logs korvane's
// start-up lines on standard error, the milliseconds until each are reported too.
//
//   korvane-startup-probe NAME PROGRAM [ARGS...]
//   -> NAME first_window_ms=123.4 [launching_ms=61.0 boot_complete_ms=80.2] rss_mib=35.2
//   idle_cpu_percent=0.02

#include "main/ProcessCpu.hpp"
#include "main/XcbProperties.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;
using korvane::bench::cardinals;
using korvane::bench::intern;

double residentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

// Reads the program's standard error to its end, noting when each watched line first appears.
class LogWatch {
public:
    LogWatch(int fd, Clock::time_point start) : fd_(fd), start_(start), reader_([this] { read(); }) {}
    ~LogWatch() {
        reader_.join();
        close(fd_);
    }

    // Milliseconds from the start until a line holding `text` arrived; negative when none did.
    double millisecondsUntil(const std::string& text) {
        const std::lock_guard lock(mutex_);
        for (const auto& [line, at] : lines_) {
            if (line.find(text) != std::string::npos) {
                return std::chrono::duration<double, std::milli>(at - start_).count();
            }
        }
        return -1;
    }

private:
    void read() {
        std::string pending;
        char buffer[4096];
        ssize_t count = 0;
        while ((count = ::read(fd_, buffer, sizeof buffer)) > 0) {
            const auto at = Clock::now();
            pending.append(buffer, static_cast<std::size_t>(count));
            for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                const std::lock_guard lock(mutex_);
                lines_.emplace_back(pending.substr(0, end), at);
                pending.erase(0, end + 1);
            }
        }
    }

    int fd_;
    Clock::time_point start_;
    std::mutex mutex_;
    std::vector<std::pair<std::string, Clock::time_point>> lines_;
    std::thread reader_;
};

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s NAME PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t clientList = intern(c, "_NET_CLIENT_LIST");
    const xcb_atom_t wmPid = intern(c, "_NET_WM_PID");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    const auto known = cardinals(c, root, clientList, XCB_ATOM_WINDOW);
    const std::set<std::uint32_t> before(known.begin(), known.end());

    int errors[2];
    if (pipe(errors) != 0) {
        std::perror("pipe");
        return 1;
    }
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(errors[1], STDERR_FILENO);
        close(errors[0]);
        close(errors[1]);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    close(errors[1]);
    std::optional<LogWatch> log(std::in_place, errors[0], start);
    double firstWindowMs = -1;
    while (firstWindowMs < 0) {
        xcb_generic_event_t* event = xcb_wait_for_event(c);
        if (event == nullptr) {
            break;
        }
        const bool listChanged = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                                 reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == clientList;
        std::free(event);
        if (!listChanged) {
            continue;
        }
        for (const std::uint32_t window : cardinals(c, root, clientList, XCB_ATOM_WINDOW)) {
            const auto owner = cardinals(c, window, wmPid, XCB_ATOM_CARDINAL);
            if (!before.contains(window) && !owner.empty() && static_cast<pid_t>(owner.front()) == pid) {
                firstWindowMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
        }
    }
    std::this_thread::sleep_until(start + std::chrono::seconds(10));
    const double rss = residentMiB(pid);
    korvane::bench::ProcessCpu cpu(pid);
    const double cpuBefore = cpu.nanoseconds();
    std::this_thread::sleep_until(start + std::chrono::seconds(20));
    const double cpuPercent = 100.0 * (cpu.nanoseconds() - cpuBefore) / 10e9;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(c);
    const double launchingMs = log->millisecondsUntil("Korvane launching.");
    const double bootCompleteMs = log->millisecondsUntil("Korvane boot complete.");
    log.reset();
    std::printf("%s first_window_ms=%.1f", argv[1], firstWindowMs);
    if (launchingMs >= 0 && bootCompleteMs >= 0) {
        std::printf(" launching_ms=%.1f boot_complete_ms=%.1f", launchingMs, bootCompleteMs);
    }
    std::printf(" rss_mib=%.1f idle_cpu_percent=%.2f\n", rss, cpuPercent);
    return firstWindowMs < 0 ? 1 : 0;
}
