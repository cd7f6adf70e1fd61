#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/types.h>

namespace korvane::bench {

// Nanoseconds all threads of a process have run, from /proc/PID/task/*/schedstat (the clock ticks
// of /proc/PID/stat would be too coarse for an idle process: ten seconds hold only a thousand of
// them). A thread that ends leaves the task list; the figure keeps what it was last seen to have
// run, so the reading never falls when a worker thread of the process exits.
class ProcessCpu {
public:
    explicit ProcessCpu(pid_t pid) : tasks_("/proc/" + std::to_string(pid) + "/task") {}

    double nanoseconds() {
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(tasks_, error)) {
            std::ifstream schedstat(task.path() / "schedstat");
            double running = 0;
            if (schedstat >> running) {
                seen_[task.path().filename().string()] = running;
            }
        }
        double total = 0;
        for (const auto& [task, running] : seen_) {
            total += running;
        }
        return total;
    }

private:
    std::filesystem::path tasks_;
    // The last reading of every thread seen, by thread id.
    std::map<std::string, double> seen_;
};

} // namespace korvane::bench
