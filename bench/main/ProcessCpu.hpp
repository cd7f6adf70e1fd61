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

    double nanoseconds() { return read().running; }

    // How many times the process's threads were put on a CPU: each wake-up is one. Unlike the
    // time, it hardly depends on how busy the machine is.
    double timeslices() { return read().timeslices; }

private:
    struct Reading {
        double running = 0;
        double timeslices = 0;
    };

    Reading read() {
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(tasks_, error)) {
            std::ifstream schedstat(task.path() / "schedstat");
            Reading reading;
            double waiting = 0;
            if (schedstat >> reading.running >> waiting >> reading.timeslices) {
                seen_[task.path().filename().string()] = reading;
            }
        }
        Reading total;
        for (const auto& [task, reading] : seen_) {
            total.running += reading.running;
            total.timeslices += reading.timeslices;
        }
        return total;
    }

    std::filesystem::path tasks_;
    // The last reading of every thread seen, by thread id.
    std::map<std::string, Reading> seen_;
};

} // namespace korvane::bench
