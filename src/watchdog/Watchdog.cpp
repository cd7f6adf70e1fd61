/*
 * Decides in one pass whether the Dock was left hidden by an application that is gone, and brings
 * it back once a grace period is over. The time the application was last seen lives in a state
 * file, so separate passes can measure one absence between them. run() goes from the running check
 * through isDockStuckHidden and the stored time to restoreDock, which applies the backup or,
 * failing that, plain defaults. The clock, data folder, preferences and log come from the
 * environment, while the files are read and written directly.
 */
#include "Watchdog.hpp"

#include "DockBackup.hpp"
#include "FileAccess.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

namespace korvane::watchdog {
namespace {

// All three lie in the data folder: the state is read and written here, the backup only read, the
// notice only written.
constexpr std::string_view stateFileName = "watchdog-state.json";
constexpr std::string_view backupFileName = "system-dock-backup.json";
constexpr std::string_view restoreNoticeFileName = "watchdog-restored-notice.json";
constexpr std::string_view killallPath = "/usr/bin/killall";

// Truncates toward zero; a damaged state file can put the stored time beyond what 64 bits count,
// and the log then shows the nearest count.
std::int64_t wholeSeconds(double seconds) {
    // Exactly 2^63, one more than the largest 64-bit count. That largest count has no exact
    // double, so the comparison below uses >= against this limit.
    constexpr double limit = 0x1p63;
    // Comes first because NaN fails both range checks and would reach the cast, which is undefined
    // for it.
    if (std::isnan(seconds)) {
        return 0;
    }
    if (seconds >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (seconds <= -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    // 119.9 becomes 119 and -3.7 becomes -3.
    return static_cast<std::int64_t>(std::trunc(seconds));
}

bool showsHidden(const PreferenceDomain& dock) {
    // Both conditions are needed: autohide with a delay below the threshold is not taken for the
    // hidden state. With the autohide key absent the answer is false whatever the delay.
    return dock.boolForKey("autohide") &&
           dock.doubleForKey("autohide-delay") >= Watchdog::hiddenAutohideDelayThreshold;
}

void resetAutohide(PreferenceDomain& dock) {
    // Turning autohide off is enough to make showsHidden false; the delay is replaced too, so that
    // switching autohide on later does not bring the long delay back.
    dock.setValue("autohide", false);
    dock.setValue("autohide-delay", 0.5);
}

} // namespace

Watchdog::Watchdog(WatchdogEnvironment& environment) : environment_(environment) {}

void Watchdog::run() {
    const std::optional<bool> running = environment_.isAppRunning();
    // An unknown answer changes nothing, neither the stored time nor the Dock.
    if (!running) {
        return;
    }
    if (*running) {
        // Renewed on each pass that sees the application, so an absence is measured from the last
        // sighting.
        saveLastSeenRunning(environment_.now());
        log(LogLevel::debug, "Korvane.app is running; nothing to do.");
        return;
    }
    if (!isDockStuckHidden()) {
        log(LogLevel::debug,
            "Korvane.app is not running, but the Dock isn't in the hidden state; nothing to do.");
        return;
    }
    const std::optional<double> lastSeenRunning = loadLastSeenRunning();
    // Also the case for an unreadable or damaged state file. The current time is stored in its
    // place, so the Dock is not restored on this pass and the full grace period runs from now.
    if (!lastSeenRunning) {
        saveLastSeenRunning(environment_.now());
        log(LogLevel::info,
            "First observation of Korvane.app absent while Dock is hidden; starting grace window.");
        return;
    }
    // With 1000 stored and a clock at 1090.5, elapsed is 90.5 and the log shows 90.
    const double elapsed = environment_.now() - *lastSeenRunning;
    const std::string elapsedText = std::to_string(wholeSeconds(elapsed));
    if (elapsed >= graceIntervalSeconds) {
        log(LogLevel::defaultLevel,
            "Korvane.app absent for " + elapsedText + "s with the Dock still hidden — restoring it now.");
        restoreDock();
        return;
    }
    // The stored time is left alone while waiting; renewing it here would start the grace period
    // over on each pass and the Dock would not be restored.
    log(LogLevel::info, "Korvane.app absent for " + elapsedText + "s (< " +
                            std::to_string(wholeSeconds(graceIntervalSeconds)) + "s grace); waiting.");
}

bool Watchdog::isDockStuckHidden() {
    const std::optional<std::filesystem::path> backup = backupURL();
    std::error_code error;
    // Without a backup a hidden Dock is left as it is. The error code keeps a failed check from
    // throwing, and such a check counts as no backup.
    if (!backup || !std::filesystem::exists(*backup, error)) {
        return false;
    }
    const std::unique_ptr<PreferenceDomain> dock =
        environment_.openPreferenceDomain(std::string(dockPreferencesDomain));
    // A domain that cannot be opened, as on Linux, counts as not hidden.
    return dock && showsHidden(*dock);
}

std::optional<double> Watchdog::loadLastSeenRunning() const {
    const std::optional<std::filesystem::path> state = stateURL();
    const std::optional<std::string> text = state ? readWholeFile(*state) : std::nullopt;
    if (!text) {
        return std::nullopt;
    }
    return parseLastSeenRunning(*text);
}

std::optional<double> Watchdog::parseLastSeenRunning(std::string_view text) {
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object()) {
        return std::nullopt;
    }
    const auto member = document.find("lastSeenRunning");
    // Any JSON number will do, whole or fractional; a string such as "1000" is refused, and the
    // caller then treats the time as never stored.
    if (member == document.end() || !member->is_number()) {
        return std::nullopt;
    }
    return member->get<double>();
}

void Watchdog::saveLastSeenRunning(double secondsSince1970) {
    const std::optional<std::filesystem::path> folder = appSupportURL();
    if (!folder) {
        return;
    }
    const std::string text = nlohmann::json{{"lastSeenRunning", secondsSince1970}}.dump();
    std::error_code ignored;
    // A failure needs no handling of its own: the write below then fails too and leaves any
    // earlier state file as it was.
    std::filesystem::create_directories(*folder, ignored);
    writeFileAtomically(*folder / stateFileName, text);
}

void Watchdog::restoreDock() {
    const std::unique_ptr<PreferenceDomain> dock =
        environment_.openPreferenceDomain(std::string(dockPreferencesDomain));
    if (!dock) {
        log(LogLevel::error, "Could not open com.apple.dock preferences domain.");
        return;
    }
    // Counts the entries written; zero means the backup was missing, unreadable or had no usable
    // entry, and selects the fallback.
    const std::size_t written = applyBackup(*dock);
    if (written > 0) {
        log(LogLevel::defaultLevel, "Restored " + std::to_string(written) + " Dock preference keys.");
        // A backup taken while the Dock had no auto-hide keys of its own leaves the hiding values in
        // place; without this the Dock stays hidden and every later pass would restart it again.
        if (showsHidden(*dock)) {
            resetAutohide(*dock);
            log(LogLevel::defaultLevel,
                "Dock backup left the Dock hidden; reset autohide to defaults as well.");
        }
    } else {
        resetAutohide(*dock);
        log(LogLevel::error, "No usable Dock backup found; reset autohide to defaults instead.");
    }
    // Must come before the Dock is ended, or the new Dock could start with the old values.
    dock->synchronize();
    // The Dock reads its preferences only when it starts; the system starts it again at once.
    environment_.runAndWait(killallPath, {"Dock"});
    writeRestoreNotice();
}

void Watchdog::writeRestoreNotice() {
    const std::optional<std::filesystem::path> notice = restoreNoticeURL();
    if (!notice) {
        return;
    }
    // The folder is not created here, since a pass gets this far only after finding the backup in
    // it.
    writeFileAtomically(*notice, nlohmann::json{{"restoredAt", environment_.now()}}.dump());
}

std::optional<std::filesystem::path> Watchdog::appSupportURL() const {
    return environment_.dataFolder();
}

std::optional<std::filesystem::path> Watchdog::stateURL() const {
    return dataFile(stateFileName);
}

std::optional<std::filesystem::path> Watchdog::backupURL() const {
    return dataFile(backupFileName);
}

std::optional<std::filesystem::path> Watchdog::restoreNoticeURL() const {
    return dataFile(restoreNoticeFileName);
}

std::optional<std::filesystem::path> Watchdog::dataFile(std::string_view name) const {
    std::optional<std::filesystem::path> folder = appSupportURL();
    // Without a data folder each of the file paths is absent, and the callers skip their reading
    // or writing.
    if (!folder) {
        return std::nullopt;
    }
    return *folder / name;
}

std::size_t Watchdog::applyBackup(PreferenceDomain& dock) {
    const std::optional<std::filesystem::path> backup = backupURL();
    const std::optional<std::string> text = backup ? readWholeFile(*backup) : std::nullopt;
    if (!text) {
        return 0;
    }
    const std::vector<BackupEntry> entries = parseDockBackup(*text);
    for (const BackupEntry& entry : entries) {
        // The type held by the entry's variant goes along, so a backed-up integer is not handed
        // over as a double.
        dock.setValue(entry.key, entry.value);
    }
    return entries.size();
}

void Watchdog::log(LogLevel level, std::string_view message) {
    environment_.logger().log(level, message);
}

} // namespace korvane::watchdog
