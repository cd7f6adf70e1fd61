/*
 * Logs each request, then looks up its answer by executable path alone; the arguments do not
 * affect the result.
 */
#include "SimChildProcesses.hpp"

namespace korvane {

ChildProcessResult SimChildProcesses::runAndWait(const std::filesystem::path& executable,
                                                 const std::vector<std::string>& arguments) {
    runs_.push_back({executable, arguments});
    const auto it = results.find(executable);
    return it != results.end() ? it->second : ChildProcessResult{0, {}};
}

} // namespace korvane
