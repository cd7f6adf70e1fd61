#include "ChildProcess.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace korvane::test {

namespace {

using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

} // namespace

std::optional<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv) {
    return start(argv, false);
}

std::optional<ChildProcess> ChildProcess::startGroup(const std::vector<std::string>& argv) {
    return start(argv, true);
}

std::optional<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv, bool leadsGroup) {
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
        if (leadsGroup) {
            setpgid(0, 0);
        }
        // Children's chatter stays out of the test output.
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (leadsGroup) {
        // Also here, so that the group exists before this returns, whichever process runs first.
        setpgid(pid, pid);
    }
    return ChildProcess(pid, leadsGroup);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, 0))
    , leadsGroup_(other.leadsGroup_)
    , waitStatus_(std::exchange(other.waitStatus_, std::nullopt)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        stop();
        pid_ = std::exchange(other.pid_, 0);
        leadsGroup_ = other.leadsGroup_;
        waitStatus_ = std::exchange(other.waitStatus_, std::nullopt);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    stop();
}

void ChildProcess::reap(bool block) const {
    if (pid_ <= 0 || waitStatus_) {
        return;
    }
    int status = 0;
    if (waitpid(pid_, &status, block ? 0 : WNOHANG) == pid_) {
        waitStatus_ = status;
    }
}

bool ChildProcess::isRunning() const {
    reap(false);
    return pid_ > 0 && !waitStatus_;
}

std::string ChildProcess::howItEnded() const {
    reap(false);
    if (!waitStatus_) {
        return {};
    }
    if (WIFSIGNALED(*waitStatus_)) {
        return "was killed by signal " + std::to_string(WTERMSIG(*waitStatus_));
    }
    return "exited with status " + std::to_string(WEXITSTATUS(*waitStatus_));
}

void ChildProcess::signal(int signal) const {
    ::kill(leadsGroup_ ? -pid_ : pid_, signal);
}

void ChildProcess::stop() {
    if (pid_ <= 0) {
        return;
    }
    if (!waitStatus_) {
        signal(SIGTERM);
        // The exit is an event on the process's descriptor: waited for, with a grace of its own.
        const int exited = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
        pollfd p{exited, POLLIN, 0};
        if (exited < 0 || poll(&p, 1, 5'000) <= 0) {
            signal(SIGKILL);
        }
        if (exited >= 0) {
            close(exited);
        }
    }
    // What is left of its group goes too, before the leader is reaped: until then its number,
    // the group's, is given to no other process.
    if (leadsGroup_) {
        signal(SIGKILL);
    }
    reap(true);
    pid_ = 0;
    waitStatus_.reset();
}

void ChildProcess::kill() {
    if (pid_ <= 0) {
        return;
    }
    if (!waitStatus_) {
        signal(SIGKILL);
        reap(true);
    }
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

std::optional<std::string> readLine(int fd, Clock::time_point deadline) {
    std::string text;
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // A poll waits a minute at most: one that ends without the line waits on, to the deadline.
        const int ready = poll(&p, 1, millisecondsUntil(deadline));
        if (ready == 0 || (ready < 0 && errno == EINTR)) {
            continue;
        }
        if (ready < 0) {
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

} // namespace korvane::test
