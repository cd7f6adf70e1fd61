#pragma once

#include "Foundation/Date.hpp"
#include "Platform/Application.hpp"
#include "Platform/ChildProcesses.hpp"
#include "Platform/LoginItems.hpp"
#include "Platform/UserDefaults.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvane {

template <class T> struct JsonCoding;

// Posted when the retired Dock-hiding option changes, so the shell re-syncs with the system Dock.
inline constexpr const char* systemDockReplacementPreferenceChanged =
    "systemDockReplacementPreferenceChanged";

// Brings the system Dock back when an earlier version left it hidden (auto-hide with a delay no
// one waits out), from the preferences that version saved; restarts the Dock so it reads them,
// and retires the watchdog agent that guarded the hidden Dock. At launch it also picks up the
// notice the watchdog leaves after restoring the Dock by itself.
class SystemDockReplacer {
public:
    // Something the user should hear about the system Dock; carries no text of its own.
    class SafetyNotice {
    public:
        enum class Tag { watchdogRestoredDock, disabledAfterOSUpdateValidationFailure };

        static SafetyNotice watchdogRestoredDock(Date at) { return {Tag::watchdogRestoredDock, at}; }
        static SafetyNotice disabledAfterOSUpdateValidationFailure() {
            return {Tag::disabledAfterOSUpdateValidationFailure, std::nullopt};
        }

        Tag tag() const { return tag_; }
        // When the watchdog restored the Dock; absent for the other case.
        std::optional<Date> restoredAt() const { return restoredAt_; }

        bool operator==(const SafetyNotice&) const = default;

    private:
        SafetyNotice(Tag tag, std::optional<Date> restoredAt) : tag_(tag), restoredAt_(restoredAt) {}

        Tag tag_;
        std::optional<Date> restoredAt_;
    };

    // The standard user-default key of the retired "Hide macOS Dock" option.
    static constexpr const char* preferenceKey = "replaceSystemDock";

    // Reads, creates and writes nothing. An empty data folder means there is none: no backup and
    // no notice are ever found.
    SystemDockReplacer(std::filesystem::path appSupportURL, std::string dockDefaultsSuiteName,
                       UserDefaults& standardDefaults, UserDefaultsSystem& defaultsSystem,
                       ChildProcesses& childProcesses, LoginItems& loginItems,
                       const Application& application);

    bool isEnabled() const;
    bool isSystemDockHidden() const { return isSystemDockHidden_; }

    bool isDockStuckHiddenByKorvane() const;
    void restoreIfNeededOnLaunch();
    void restoreSystemDock(bool force);
    std::vector<SafetyNotice> checkForSafetyNoticesOnLaunch();

private:
    // The Dock's preferences as the earlier version saved them, by key.
    struct Backup {
        // One saved preference value, typed as the Dock's domain held it.
        struct PreferenceValue {
            std::variant<bool, std::int64_t, double, std::string> value;
        };

        std::map<std::string, PreferenceValue> values;
    };
    // The backup file is read through its coding.
    template <class T> friend struct JsonCoding;

    // The backup in its file; none when there is no file or anything in it is amiss.
    std::optional<Backup> loadBackup() const;
    void restartDock();
    void unregisterWatchdog();
    std::optional<Date> consumeWatchdogRestoreNotice() const;
    std::optional<SafetyNotice> validateDockPreferencesDomainAfterOSUpdateIfNeeded();
    bool dockPreferencesDomainRoundTrips();
    std::string operatingSystemVersionString() const;

    bool isSystemDockHidden_ = false;
    std::filesystem::path backupURL;
    std::filesystem::path restoreNoticeURL;
    std::string dockDefaultsSuiteName;
    UserDefaults& standardDefaults;
    UserDefaultsSystem& defaultsSystem_;
    ChildProcesses& childProcesses_;
    LoginItems& loginItems_;
    const Application& application_;
};

} // namespace korvane

template <> struct std::hash<korvane::SystemDockReplacer::SafetyNotice> {
    std::size_t operator()(const korvane::SystemDockReplacer::SafetyNotice& notice) const noexcept;
};
