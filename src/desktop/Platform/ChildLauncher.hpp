#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sys/types.h>
#include <thread>

namespace korvane {

// Starts helper processes from a thread of its own. A child that asks to die with its parent
// (PR_SET_PDEATHSIG) is in truth bound to the thread that started it: started from a worker
// thread, it would be killed when that worker ends. This thread lives as long as the launcher.
class ChildLauncher {
public:
    ChildLauncher();
    ChildLauncher(const ChildLauncher&) = delete;
    ChildLauncher& operator=(const ChildLauncher&) = delete;
    // Ends the thread, and with it every child started that is still alive and asked to die so.
    ~ChildLauncher();

    struct Launched {
        pid_t pid = -1;
        // errno when the program could not be started (pid -1).
        int error = 0;
    };
    // Starts `program` with no arguments, `socket` as its standard input and output, standard error
    // on /dev/null, no other descriptor, and every signal at its default; blocks until it runs.
    Launched launch(const std::filesystem::path& program, int socket);

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    // The launch asked for, run on the thread; empty when none waits.
    std::function<void()> job_;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace korvane
