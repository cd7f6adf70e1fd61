#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// What came of running a program: its exit status, or why it could not be started.
struct ChildProcessResult {
    // The exit status; for a program ended by a signal, the signal's number. Absent when the
    // program never started.
    std::optional<std::int32_t> terminationStatus;
    // The system's description of why the program could not be started; empty when it ran.
    std::string launchFailure;

    bool operator==(const ChildProcessResult&) const = default;
};

// Other programs run as child processes.
class ChildProcesses {
public:
    virtual ~ChildProcesses() = default;
    // Starts `executable` with `arguments`, each handed over as one word and never through a shell,
    // and blocks the calling thread until the program has exited.
    virtual ChildProcessResult runAndWait(const std::filesystem::path& executable,
                                          const std::vector<std::string>& arguments) = 0;
};

} // namespace korvane
