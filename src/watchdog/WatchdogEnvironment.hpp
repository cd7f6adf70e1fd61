#pragma once

#include "Logger.hpp"
#include "PreferenceDomain.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane::watchdog {

// Everything the watchdog's pass reads from or does to the machine.
class WatchdogEnvironment {
public:
    virtual ~WatchdogEnvironment() = default;

    // Seconds since 1 January 1970 UTC, fractions kept.
    virtual double now() const = 0;
    // Nothing when it cannot be told (the reason is logged): acting then could restore the Dock
    // under a running application.
    virtual std::optional<bool> isAppRunning() const = 0;
    // The application's data folder; nothing when the platform names no folder for it.
    virtual std::optional<std::filesystem::path> dataFolder() const = 0;
    // Null when the domain cannot be opened.
    virtual std::unique_ptr<PreferenceDomain> openPreferenceDomain(const std::string& name) = 0;
    // Starts the program without a shell and waits until it has exited; a failure to start is
    // not reported, since nothing would wait for it.
    virtual void runAndWait(const std::filesystem::path& executable,
                            const std::vector<std::string>& arguments) = 0;
    virtual Logger& logger() = 0;
};

} // namespace korvane::watchdog
