#pragma once

#include "Platform/ChildProcesses.hpp"

#include <map>
#include <vector>

namespace korvane {

// Runs nothing: records each request and answers what the test set for that executable (exit
// status 0 unless told otherwise).
class SimChildProcesses : public ChildProcesses {
public:
    ChildProcessResult runAndWait(const std::filesystem::path& executable,
                                  const std::vector<std::string>& arguments) override;

    struct Run {
        std::filesystem::path executable;
        std::vector<std::string> arguments;
        bool operator==(const Run&) const = default;
    };
    const std::vector<Run>& runs() const { return runs_; }

    // The answer for an executable; a result without a status is a program that fails to start.
    std::map<std::filesystem::path, ChildProcessResult> results;

private:
    std::vector<Run> runs_;
};

} // namespace korvane
