#pragma once

#include "Foundation/Url.hpp"

#include <functional>
#include <optional>
#include <string>

namespace korvane {

struct OpenConfiguration {
    // Start another instance even when the application is already running.
    bool createsNewApplicationInstance = false;
};

// Opening, launching and activating applications and documents.
class Workspace {
public:
    virtual ~Workspace() = default;
    // Opens the application at `url`. The completion runs later with nullopt on success, else the
    // error's description; it may run after the caller has gone.
    virtual void openApplication(const Url& url, const OpenConfiguration& configuration,
                                 std::function<void(std::optional<std::string> error)> completion) = 0;
};

} // namespace korvane
