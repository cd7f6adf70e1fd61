#pragma once

#include "Platform/ChildProcesses.hpp"

namespace korvane {

// Real child processes: posix_spawn with the arguments as they are (no shell), then waitpid.
class DesktopChildProcesses : public ChildProcesses {
public:
    ChildProcessResult runAndWait(const std::filesystem::path& executable,
                                  const std::vector<std::string>& arguments) override;
};

} // namespace korvane
