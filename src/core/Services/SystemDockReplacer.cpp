/*
 * Brings back a Dock hidden through a huge auto-hide delay and gathers the notices to show at
 * launch. A restore writes the backed-up values, or plain auto-hide defaults without a usable
 * backup, into the Dock's preference domain, synchronizes it, and only then restarts the Dock and
 * drops the watchdog agent if the option is off. The launch check consumes the watchdog's notice
 * file and, after a change of system version, tests whether the domain still returns what is
 * written to it. If that test fails while the option is on, the option is switched off and a
 * restore is forced.
 */
#include "Services/SystemDockReplacer.hpp"

#include "Foundation/FileIO.hpp"
#include "Foundation/Hasher.hpp"
#include "Foundation/Json.hpp"
#include "Foundation/Logger.hpp"
#include "Foundation/PropertyList.hpp"
#include "Foundation/Uuid.hpp"

#include <map>
#include <system_error>
#include <variant>

namespace korvane {
namespace {

constexpr const char* backupFileName = "system-dock-backup.json";
constexpr const char* restoreNoticeFileName = "watchdog-restored-notice.json";
constexpr const char* lastValidatedOSVersionKey = "systemDockReplacerLastValidatedOSVersion";
constexpr const char* validationScratchKey = "__korvaneValidationScratch";
constexpr const char* watchdogPlistName = "com.korvane.watchdog.plist";
constexpr const char* killallPath = "/usr/bin/killall";
constexpr const char* autohideKey = "autohide";
constexpr const char* autohideDelayKey = "autohide-delay";
// The earlier version hid the Dock behind a 1000000 s reveal delay; anything from just below
// that on is a Dock no one can reveal.
constexpr double hiddenAutohideDelayThreshold = 999999;
// The system's own reveal delay, restored when nothing better is known.
constexpr double defaultAutohideDelay = 0.5;

} // namespace

// A saved value is a named case whose payload holds the value under "_0": an "int" case with 48
// gives the integer 48, a "double" case with 48 gives 48.0. Keeping the case is what lets the
// restore write each preference back with its original type.
template <> struct JsonCoding<SystemDockReplacer::Backup::PreferenceValue> {
    static SystemDockReplacer::Backup::PreferenceValue decode(const JsonValue& j, const std::string& path) {
        const PayloadCase entry = decodePayloadCase(j, path, {"bool", "int", "double", "string"});
        const JsonReader payload(entry.payload, entry.path);
        if (entry.name == "bool") {
            return {payload.required<bool>("_0")};
        }
        if (entry.name == "int") {
            return {payload.required<std::int64_t>("_0")};
        }
        if (entry.name == "double") {
            return {payload.required<double>("_0")};
        }
        return {payload.required<std::string>("_0")};
    }
};

template <> struct JsonCoding<SystemDockReplacer::Backup> {
    static SystemDockReplacer::Backup decode(const JsonValue& j, const std::string& path) {
        using Backup = SystemDockReplacer::Backup;
        return Backup{JsonReader(j, path).required<std::map<std::string, Backup::PreferenceValue>>("values")};
    }
};

namespace {

// Both conditions count: auto-hide alone is an ordinary user setting. A delay of 1000000 with
// auto-hide on is hidden, a delay of 0.5 is not.
bool showsHidden(const UserDefaults& dock) {
    return dock.boolForKey(autohideKey) &&
           dock.doubleForKey(autohideDelayKey) >= hiddenAutohideDelayThreshold;
}

// Does not synchronize; the caller has to do so before restarting the Dock.
void resetAutohide(UserDefaults& dock) {
    dock.set(autohideKey, false);
    dock.set(autohideDelayKey, defaultAutohideDelay);
}

} // namespace

std::optional<SystemDockReplacer::Backup> SystemDockReplacer::loadBackup() const {
    // Any fault anywhere in the file makes it no backup at all.
    try {
        // The JsonDocument lasts only until this statement ends. That is enough, because Backup
        // owns its map and the values in it.
        return decodeJson<Backup>(JsonDocument(readFile(backupURL)).root());
    } catch (const FileError&) {
    } catch (const DecodingError&) {
    }
    return std::nullopt;
}

SystemDockReplacer::SystemDockReplacer(std::filesystem::path appSupportURL, std::string dockDefaultsSuiteName,
                                       UserDefaults& standardDefaults, UserDefaultsSystem& defaultsSystem,
                                       ChildProcesses& childProcesses, LoginItems& loginItems,
                                       const Application& application)
    // Without a data folder both files stay unnamed: an empty path opens and removes nothing,
    // where a bare file name would reach into the working directory.
    : backupURL(appSupportURL.empty() ? appSupportURL : appSupportURL / backupFileName)
    , restoreNoticeURL(appSupportURL.empty() ? appSupportURL : appSupportURL / restoreNoticeFileName)
    , dockDefaultsSuiteName(std::move(dockDefaultsSuiteName))
    , standardDefaults(standardDefaults)
    , defaultsSystem_(defaultsSystem)
    , childProcesses_(childProcesses)
    , loginItems_(loginItems)
    , application_(application) {}

bool SystemDockReplacer::isEnabled() const {
    // Only a stored Bool or number counts; text such as "YES" does not turn the option on.
    const auto value = standardDefaults.object(preferenceKey);
    return value && truthValue(*value).value_or(false);
}

// The backup file is the sign that the hiding was this application's doing; without it even a huge
// delay is left alone. Only the file's existence counts here, so a damaged backup still leads to a
// restore, which then falls back to the defaults.
bool SystemDockReplacer::isDockStuckHiddenByKorvane() const {
    std::error_code ignored;
    if (!std::filesystem::exists(backupURL, ignored)) {
        return false;
    }
    const auto dock = defaultsSystem_.suite(dockDefaultsSuiteName);
    return dock != nullptr && showsHidden(*dock);
}

void SystemDockReplacer::restoreIfNeededOnLaunch() {
    if (!isEnabled() && isDockStuckHiddenByKorvane()) {
        // Forced, because isSystemDockHidden_ starts out false in a new process and an unforced
        // restore would return at once.
        restoreSystemDock(true);
    }
}

void SystemDockReplacer::restoreSystemDock(bool force) {
    if (!force && !isSystemDockHidden_) {
        return;
    }
    const auto dock = defaultsSystem_.suite(dockDefaultsSuiteName);
    // Without the domain nothing can be written, so the Dock is not restarted and the watchdog
    // agent stays registered.
    if (dock == nullptr) {
        Logger::dock().error("Could not open com.apple.dock preferences domain for restore.");
        isSystemDockHidden_ = false;
        return;
    }
    const auto backup = loadBackup();
    // A backup that decodes but holds no values is treated like a missing one, since writing
    // nothing would leave the Dock as it is.
    if (backup && !backup->values.empty()) {
        for (const auto& [key, saved] : backup->values) {
            // The visit unwraps whichever type the variant holds, so a Bool goes back as a Bool
            // and not as a number.
            dock->set(key, std::visit([](const auto& v) { return PropertyValue(v); }, saved.value));
        }
        // A backup taken while the Dock had no auto-hide keys of its own leaves the hiding values
        // in place: the Dock would stay hidden and the restore repeat at every launch.
        const bool leftHidden = showsHidden(*dock);
        if (leftHidden) {
            resetAutohide(*dock);
        }
        // Has to come before the restart below, so that the new Dock process finds the restored
        // values.
        dock->synchronize();
        Logger::dock().info("Restored %ld system Dock preference keys.", backup->values.size());
        if (leftHidden) {
            Logger::dock().notice(
                "System Dock backup left the Dock hidden — reset autohide to defaults as well.");
        }
    } else {
        resetAutohide(*dock);
        dock->synchronize();
        Logger::dock().error("No system Dock backup found — reset autohide to defaults.");
    }
    // The backup file stays where it is. The next launch still does not restore again, because the
    // delay is now below the threshold and isDockStuckHiddenByKorvane answers false.
    restartDock();
    isSystemDockHidden_ = false;
    if (!isEnabled()) {
        unregisterWatchdog();
    }
    Logger::dock().notice("System Dock restored.");
}

void SystemDockReplacer::restartDock() {
    // The Dock reads its preferences only when it starts; the system starts it again at once.
    const ChildProcessResult result = childProcesses_.runAndWait(killallPath, {"Dock"});
    // A status means that killall ran, even if it is not zero, as when no Dock process was found.
    // No status means that it could not be launched. Neither outcome stops the restore.
    if (result.terminationStatus) {
        Logger::dock().debug("killall Dock exited with status %d.", *result.terminationStatus);
    } else {
        Logger::dock().error("Failed to restart Dock: %s.", result.launchFailure);
    }
}

// A failure is only logged, so the restore that called this still completes.
void SystemDockReplacer::unregisterWatchdog() {
    if (loginItems_.agentStatus(watchdogPlistName) == ServiceStatus::notRegistered) {
        return;
    }
    if (const auto failure = loginItems_.unregisterAgent(watchdogPlistName)) {
        Logger::dock().error("Failed to unregister watchdog agent: %s.", *failure);
    } else {
        Logger::dock().debug("Watchdog agent unregistered.");
    }
}

// The watchdog's notice comes first, then the validation's, so there are at most two. Both checks
// record that they were done, by removing the file or storing the version.
std::vector<SystemDockReplacer::SafetyNotice> SystemDockReplacer::checkForSafetyNoticesOnLaunch() {
    std::vector<SafetyNotice> notices;
    if (const auto restoredAt = consumeWatchdogRestoreNotice()) {
        notices.push_back(SafetyNotice::watchdogRestoredDock(*restoredAt));
    }
    if (auto notice = validateDockPreferencesDomainAfterOSUpdateIfNeeded()) {
        notices.push_back(*notice);
    }
    return notices;
}

std::optional<Date> SystemDockReplacer::consumeWatchdogRestoreNotice() const {
    // Declared outside the try block because the document is still needed after it, when root is
    // examined.
    std::optional<JsonDocument> notice;
    try {
        notice.emplace(readFile(restoreNoticeURL));
    } catch (const FileError&) {
        return std::nullopt;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
    const JsonValue root = notice->root();
    const auto restoredAt = root.isObject() ? root.member("restoredAt") : std::nullopt;
    if (!restoredAt || !restoredAt->isNumber()) {
        // Left in place: a notice without a time is read again at the next launch.
        return std::nullopt;
    }
    std::error_code ignored;
    // Removed only once the time has been found, so the notice is shown once. If the removal
    // fails, the error is ignored and the notice turns up again at the next launch.
    std::filesystem::remove(restoreNoticeURL, ignored);
    return Date(restoredAt->number<double>());
}

std::optional<SystemDockReplacer::SafetyNotice>
SystemDockReplacer::validateDockPreferencesDomainAfterOSUpdateIfNeeded() {
    const std::string current = operatingSystemVersionString();
    const auto stored = standardDefaults.stringForKey(lastValidatedOSVersionKey);
    // A version never stored differs from every string, so a first launch goes on, skips the test
    // below and just records the version.
    if (stored == current) {
        return std::nullopt;
    }
    std::optional<SafetyNotice> notice;
    // With "14.4.1" stored and "14.5.0" running, the round trip is tested, but only while the
    // option is on.
    if (stored && isEnabled() && !dockPreferencesDomainRoundTrips()) {
        Logger::dock().error(
            "com.apple.dock preferences domain failed round-trip validation after an OS update — "
            "disabling Hide macOS Dock as a precaution.");
        // The option goes off before the restore, because restoreSystemDock unregisters the
        // watchdog only when isEnabled is false.
        standardDefaults.set(preferenceKey, false);
        restoreSystemDock(true);
        notice = SafetyNotice::disabledAfterOSUpdateValidationFailure();
    }
    // Stored whatever the result, so the test is not repeated until the version changes again.
    standardDefaults.set(lastValidatedOSVersionKey, current);
    return notice;
}

bool SystemDockReplacer::dockPreferencesDomainRoundTrips() {
    const auto dock = defaultsSystem_.suite(dockDefaultsSuiteName);
    if (dock == nullptr) {
        return false;
    }
    // A fresh token for each test keeps a value left over from an earlier run from passing as a
    // successful write.
    const std::string token = "korvane-" + Uuid::random().uuidString();
    dock->set(validationScratchKey, token);
    dock->synchronize();
    const auto readBack = dock->stringForKey(validationScratchKey);
    // The scratch key is removed before the comparison, so it does not stay in the Dock's domain
    // whether the test passes or fails.
    dock->remove(validationScratchKey);
    dock->synchronize();
    return readBack == token;
}

// All three parts are written even when zero, as in "14.5.0", so equal versions give equal
// strings.
std::string SystemDockReplacer::operatingSystemVersionString() const {
    const OperatingSystemVersion version = application_.operatingSystemVersion();
    return std::to_string(version.majorVersion) + "." + std::to_string(version.minorVersion) + "." +
           std::to_string(version.patchVersion);
}

} // namespace korvane

// Combines the same two fields that the defaulted equality compares, so equal notices hash alike.
std::size_t std::hash<korvane::SystemDockReplacer::SafetyNotice>::operator()(
    const korvane::SystemDockReplacer::SafetyNotice& notice) const noexcept {
    return korvane::Hasher().combine(notice.tag(), notice.restoredAt()).finalize();
}
