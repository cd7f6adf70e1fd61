#pragma once

#include "WatchdogEnvironment.hpp"

namespace korvane::watchdog {

// The watchdog's environment on a Linux desktop.
class LinuxEnvironment final : public WatchdogEnvironment {
public:
    LinuxEnvironment();

    double now() const override;
    std::optional<bool> isAppRunning() const override;
    std::optional<std::filesystem::path> dataFolder() const override;
    std::unique_ptr<PreferenceDomain> openPreferenceDomain(const std::string& name) override;
    void runAndWait(const std::filesystem::path& executable,
                    const std::vector<std::string>& arguments) override;
    Logger& logger() override;

private:
    // Written to while answering questions, which change nothing else.
    mutable Logger logger_;
};

} // namespace korvane::watchdog
