#include "SimWorkspace.hpp"

namespace korvane {

void SimWorkspace::openApplication(const Url& url, const OpenConfiguration& configuration,
                                   std::function<void(std::optional<std::string>)> completion) {
    opened_.push_back({url, configuration});
    scheduler_.post([completion = std::move(completion), error = openApplicationError] { completion(error); });
}

} // namespace korvane
