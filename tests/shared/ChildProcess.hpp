#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace korvane::test {

// A started child process, killed (and reaped) when the handle goes.
class ChildProcess {
public:
    // Starts `argv` (argv[0] looked up on PATH) with the current environment; nullopt when it
    // cannot start. Descriptors without close-on-exec (a pipe for Xvfb's -displayfd) are inherited.
    static std::optional<ChildProcess> start(const std::vector<std::string>& argv);
    // The same, the process leading a process group of its own: stop() and kill() end the whole
    // group, the processes it started included (a browser's helpers), however it ends itself.
    static std::optional<ChildProcess> startGroup(const std::vector<std::string>& argv);
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    bool isRunning() const;
    // How the process ended ("exited with status 1", "was killed by signal 9"); empty while it runs.
    std::string howItEnded() const;
    // Sends SIGTERM and waits for the exit, then SIGKILL if it lingers.
    void stop();
    // Sends SIGKILL, as a crash ends a process (it tidies nothing up), and reaps it.
    void kill();

private:
    ChildProcess(pid_t pid, bool leadsGroup) : pid_(pid), leadsGroup_(leadsGroup) {}
    static std::optional<ChildProcess> start(const std::vector<std::string>& argv, bool leadsGroup);
    // Sends `signal` to the process, or to its whole group when it leads one.
    void signal(int signal) const;
    // Reaps the process if it has ended, keeping its wait status.
    void reap(bool block) const;
    pid_t pid_;
    bool leadsGroup_ = false;
    mutable std::optional<int> waitStatus_;
};

// Whether `program` is on PATH.
bool hasProgram(const std::string& program);

// The first line a child writes to the pipe `fd` (a display number, a bus address); nullopt when
// the writer closes the pipe first (it ended) or `deadline` passes.
std::optional<std::string> readLine(int fd, std::chrono::steady_clock::time_point deadline);

} // namespace korvane::test
