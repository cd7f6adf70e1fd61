#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>

namespace korvane::bench {

// Nanoseconds all threads of the process have run, from /proc/PID/task/*/schedstat (the clock
// ticks of /proc/PID/stat would be too coarse for an idle process: ten seconds hold only a
// thousand of them).
inline double cpuNanoseconds(pid_t pid) {
    double total = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double running = 0;
        if (schedstat >> running) {
            total += running;
        }
    }
    return total;
}

} // namespace korvane::bench
