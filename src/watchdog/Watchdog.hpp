#pragma once

#include "WatchdogEnvironment.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace korvane::watchdog {

// One pass of the watchdog: puts back a system Dock that an earlier version of the application left
// hidden, once the application has been gone for the grace period.
class Watchdog {
public:
    // The application whose absence the pass looks for.
    static constexpr std::string_view appBundleIdentifier = "com.korvane.app";
    static constexpr std::string_view dockPreferencesDomain = "com.apple.dock";
    // The earlier version hid the Dock with a delay of 1000000 s; nobody sets a real delay this long.
    static constexpr double hiddenAutohideDelayThreshold = 999999;
    // Long enough for the application to be relaunched or updated without the Dock coming back
    // under it.
    static constexpr double graceIntervalSeconds = 150;

    explicit Watchdog(WatchdogEnvironment& environment);

    void run();
    bool isDockStuckHidden();
    std::optional<double> loadLastSeenRunning() const;
    // The time in a state file's text; nothing for text of another shape.
    static std::optional<double> parseLastSeenRunning(std::string_view text);
    void saveLastSeenRunning(double secondsSince1970);
    void restoreDock();
    void writeRestoreNotice();

    // The data folder the application shares, and the three files the two meet through; worked
    // out afresh at each use, nothing when the platform names no data folder.
    std::optional<std::filesystem::path> appSupportURL() const;
    std::optional<std::filesystem::path> stateURL() const;
    std::optional<std::filesystem::path> backupURL() const;
    std::optional<std::filesystem::path> restoreNoticeURL() const;

private:
    std::optional<std::filesystem::path> dataFile(std::string_view name) const;
    // Writes what the backup holds; the number of keys written.
    std::size_t applyBackup(PreferenceDomain& dock);
    void log(LogLevel level, std::string_view message);

    WatchdogEnvironment& environment_;
};

} // namespace korvane::watchdog
