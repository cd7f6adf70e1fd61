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
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    // Reaps the process if it has ended, keeping its wait status.
    void reap(bool block) const;
    pid_t pid_;
    mutable std::optional<int> waitStatus_;
};

// A private X server (Xvfb on a display it picks itself, so parallel test programs never collide)
// with openbox managing it. Creating it sets DISPLAY for this process and its children.
class XSession {
public:
    // How long a start may take before it gives up: a loaded machine can take many seconds.
    static constexpr std::chrono::seconds defaultStartBound{120};

    // nullopt with `whyNot` filled when Xvfb or openbox is missing or does not come up within
    // `bound`. `openboxConfig` is an rc.xml to run openbox with (empty: openbox's defaults).
    static std::optional<XSession> start(std::string& whyNot, const std::string& openboxConfig = {},
                                         std::chrono::seconds bound = defaultStartBound);

    const std::string& display() const { return display_; }

    // Kills the window manager as a crash would: it leaves its properties and frames behind.
    void killWindowManager();
    // Stops the window manager as a machine too busy to run it would, or lets it go on: the server
    // keeps what it sends the window manager meanwhile, and holds the pointer while a button
    // binding of the window manager's waits for it.
    void pauseWindowManager(bool paused);
    // Starts the window manager again (with the same configuration) if it does not run; false with
    // `whyNot` filled when it manages no window within `bound`.
    bool restartWindowManager(std::string& whyNot, std::chrono::seconds bound = defaultStartBound);

private:
    XSession(std::string display, std::string openboxConfig, ChildProcess server, ChildProcess windowManager)
        : display_(std::move(display))
        , openboxConfig_(std::move(openboxConfig))
        , server_(std::move(server))
        , windowManager_(std::move(windowManager)) {}
    // Starts openbox on `display` and waits until it manages new windows, at most until `deadline`
    // (`seconds` after the start began, as the failure names it).
    static std::optional<ChildProcess> startWindowManager(const std::string& display,
                                                          const std::string& openboxConfig,
                                                          std::chrono::steady_clock::time_point deadline,
                                                          const std::string& seconds, std::string& whyNot);

    std::string display_;
    std::string openboxConfig_;
    ChildProcess server_;
    ChildProcess windowManager_;
};

// Waits until a window manager manages new windows on `display`; false when none does in time.
bool waitUntilManaging(const std::string& display, std::chrono::milliseconds timeout);

// Waits until the window manager on `display` has handled every event the server sent it before
// the call (a key press it grabs, say, and the keyboard grab that press makes it take): it answers
// a request for frame extents only after those. False when it does not answer in time.
bool waitUntilWindowManagerCaughtUp(const std::string& display, std::chrono::milliseconds timeout);

// Whether `program` is on PATH.
bool hasProgram(const std::string& program);

} // namespace korvane::test
