#pragma once

#include "Foundation/LifetimeToken.hpp"
#include "Foundation/NotificationCenter.hpp"
#include "Foundation/Published.hpp"
#include "Foundation/Scheduler.hpp"
#include "Platform/Application.hpp"
#include "Platform/ScreenCapture.hpp"
#include "Platform/UserDefaults.hpp"
#include "Platform/Workspace.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace korvane {

// Decides whether live window thumbnails can be captured. The quick check can claim a grant that
// the capture framework does not honour until a restart, and keep denying after the user switched
// the permission on, so a claimed grant is confirmed by a live request and repeated visits to
// System Settings are counted.
class ScreenRecordingPermissionMonitor {
public:
    enum class Status {
        // The quick check says no.
        denied,
        // The quick check still says no after three visits to System Settings.
        staleGrant,
        // The quick check says yes but the capture framework delivers nothing.
        needsRelaunch,
        // The quick check says yes and the framework delivers content.
        granted,
    };
    static bool allowsCapture(Status status) { return status == Status::granted; }
    static std::string_view logDescription(Status status);

    static constexpr const char* permissionChangedNotification = "screenRecordingPermissionChanged";
    // Set before the system is first asked, so it asks once per user account.
    static constexpr const char* hasPromptedKey = "screenRecordingHasPrompted";

    static ScreenRecordingPermissionMonitor& shared();
    static std::unique_ptr<ScreenRecordingPermissionMonitor> makeShared();

    ScreenRecordingPermissionMonitor(ScreenCapture& screenCapture, Workspace& workspace,
                                     UserDefaults& defaults, NotificationCenter& notifications,
                                     Scheduler& loop, const Application& application);
    ScreenRecordingPermissionMonitor(const ScreenRecordingPermissionMonitor&) = delete;
    ScreenRecordingPermissionMonitor& operator=(const ScreenRecordingPermissionMonitor&) = delete;

    // Schedules one probe unless one is already under way.
    void refresh();
    // Asks the system once per user account, opens System Settings, counts the visit and polls
    // for up to a minute.
    void requestAccess();
    void openSystemSettings();
    // Opens a new instance of the application and quits this one.
    void relaunchApp();

    bool isGranted() const { return allowsCapture(*status); }

    Published<Status> status{Status::denied};

private:
    // The quick check, which the system answers without asking the user.
    bool preflight() const;
    // Starts one probe on a later turn unless one is already under way.
    void scheduleProbe();
    // Computes a verdict and applies it; `done` runs afterwards, only while the monitor lives.
    void probe(std::function<void()> done);
    void captureEngineResponds(std::function<void(bool)> answer);
    void apply(Status verdict);
    void startPolling();
    void stopPolling();
    void schedulePollPass(std::uint64_t generation);
    void pollPass(std::uint64_t generation);

    ScreenCapture& screenCapture_;
    Workspace& workspace_;
    UserDefaults& defaults_;
    NotificationCenter& notifications_;
    Scheduler& loop_;
    const Application& application_;
    Cancellable activation_;
    bool isProbeScheduled_ = false;
    bool isPolling_ = false;
    int pollPasses_ = 0;
    // Tells a poll's late probe apart from a poll started after it was stopped.
    std::uint64_t pollGeneration_ = 0;
    Cancellable pollSleep_;
    // Visits to System Settings since launch or since the last grant.
    int settingsVisitCount_ = 0;
    // Posted work and the capture framework's late answers do nothing once the monitor has gone.
    LifetimeToken<ScreenRecordingPermissionMonitor> lifetime_{this};
};

} // namespace korvane
