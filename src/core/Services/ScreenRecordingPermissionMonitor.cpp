/*
 * Turns two sources, the system's quick permission check and a live content request, into one
 * published status. A probe runs on creation, on activation of the application, on request and
 * during a poll; its verdict goes through apply(), which drops cached windows and thumbnails and
 * posts a notification when the status changes. A request for access opens System Settings and
 * starts a poll that ends with the grant or after a fixed number of passes. Scheduled probes and
 * poll passes share the same probe code but keep separate flags.
 */
#include "Services/ScreenRecordingPermissionMonitor.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/SharedInstance.hpp"
#include "Platform/Platform.hpp"
#include "Services/PermissionMonitor.hpp"
#include "Services/ThumbnailCache.hpp"
#include "Services/WindowEnumerator.hpp"
#include "Utilities/AppRelauncher.hpp"

namespace korvane {
namespace {

// From this many visits to System Settings on, a denial means the switch is probably on without
// taking effect, and the user is told to toggle it.
constexpr int staleGrantVisits = 3;
// After a request the grant is looked for once a second, which notices the switch promptly...
constexpr double pollInterval = 1.0;
// ...for about a minute; a user who has not granted by then is not waited for.
constexpr int maxPollPasses = 60;
// Before this version the capture framework has no content request to confirm a grant with.
constexpr OperatingSystemVersion liveTestVersion{14, 0, 0};

} // namespace

std::string_view ScreenRecordingPermissionMonitor::logDescription(Status status) {
    switch (status) {
    case Status::denied:
        return "denied";
    case Status::staleGrant:
        return "stale grant (toggle off/on in Settings)";
    case Status::needsRelaunch:
        return "granted (relaunch required)";
    case Status::granted:
        return "granted";
    }
    // Reached only by a value outside the four enumerators.
    return {};
}

ScreenRecordingPermissionMonitor& ScreenRecordingPermissionMonitor::shared() {
    return SharedInstance<ScreenRecordingPermissionMonitor>::get();
}

std::unique_ptr<ScreenRecordingPermissionMonitor> ScreenRecordingPermissionMonitor::makeShared() {
    Platform& platform = Platform::current();
    return std::make_unique<ScreenRecordingPermissionMonitor>(
        platform.screenCapture(), platform.workspace(), platform.userDefaults().standard(),
        platform.notificationCenter(), platform.scheduler(), platform.application());
}

ScreenRecordingPermissionMonitor::ScreenRecordingPermissionMonitor(
    ScreenCapture& screenCapture, Workspace& workspace, UserDefaults& defaults,
    NotificationCenter& notifications, Scheduler& loop, const Application& application)
    : screenCapture_(screenCapture)
    , workspace_(workspace)
    , defaults_(defaults)
    , notifications_(notifications)
    , loop_(loop)
    , application_(application) {
    // Coming back to the application, for instance from System Settings, starts a fresh check.
    activation_ = notifications_.addObserver(
        applicationDidBecomeActiveNotification,
        lifetime_.guardLater(loop, [](ScreenRecordingPermissionMonitor& self) { self.refresh(); }));
    refresh();
}

void ScreenRecordingPermissionMonitor::refresh() {
    scheduleProbe();
}

bool ScreenRecordingPermissionMonitor::preflight() const {
    return screenCapture_.preflightScreenCaptureAccess();
}

// The flag stays set until the verdict has been applied, not just until the probe starts, so
// several refreshes during a slow live request lead to one probe. A poll pass calls probe()
// directly and leaves the flag alone.
void ScreenRecordingPermissionMonitor::scheduleProbe() {
    if (isProbeScheduled_) {
        return;
    }
    isProbeScheduled_ = true;
    loop_.post(lifetime_.guard([](ScreenRecordingPermissionMonitor& self) {
        self.probe([&self] { self.isProbeScheduled_ = false; });
    }));
}

void ScreenRecordingPermissionMonitor::probe(std::function<void()> done) {
    if (!preflight()) {
        // The count goes up in requestAccess(). After two visits a refusal still reads as denied;
        // after the third it reads as staleGrant.
        apply(settingsVisitCount_ >= staleGrantVisits ? Status::staleGrant : Status::denied);
        done();
        return;
    }
    captureEngineResponds([this, done = std::move(done)](bool responds) {
        apply(responds ? Status::granted : Status::needsRelaunch);
        done();
    });
}

// Answers at once on systems older than the live test and later, through the framework's callback,
// on the others. Callers must cope with both, so they put what follows the verdict in the
// callback.
void ScreenRecordingPermissionMonitor::captureEngineResponds(std::function<void(bool)> answer) {
    if (application_.operatingSystemVersion() < liveTestVersion) {
        // The quick check alone decides here: a claimed grant on 13.6 becomes granted without a
        // live request.
        answer(true);
        return;
    }
    // The failure is logged even when the monitor has gone; only the answer needs it.
    screenCapture_.getShareableContent(
        true, false,
        [guardedAnswer =
             lifetime_.guard([answer = std::move(answer)](ScreenRecordingPermissionMonitor&, bool responds) {
                 answer(responds);
             })](const ShareableContentResult& result) mutable {
            if (!result.content) {
                Logger::preview().debug("Screen Recording probe failed: %s.", result.errorDescription);
            }
            // Content without a single display counts as no response, just like a failed request,
            // and makes the verdict needsRelaunch.
            guardedAnswer(result.content && !result.content->displays.empty());
        });
}

void ScreenRecordingPermissionMonitor::apply(Status verdict) {
    if (verdict == *status) {
        return;
    }
    // Set before the notification goes out, so a receiver that reads the status sees the new
    // verdict. The caches are emptied before it too, so receivers do not pick up entries gathered
    // under the old one.
    status = verdict;
    Logger::preview().notice("Screen Recording permission: %{public}s.", logDescription(verdict));
    WindowEnumerator::shared().invalidate();
    ThumbnailCache::shared().invalidateAll();
    notifications_.post(permissionChangedNotification);
    // Only a full grant ends the poll and clears the visit count. With needsRelaunch the poll goes
    // on, as a later live request may still succeed.
    if (verdict == Status::granted) {
        stopPolling();
        settingsVisitCount_ = 0;
    }
}

void ScreenRecordingPermissionMonitor::requestAccess() {
    // The probe runs on a later turn, so the test below still sees the last applied verdict.
    refresh();
    if (*status == Status::granted) {
        return;
    }
    if (!defaults_.boolForKey(hasPromptedKey)) {
        defaults_.set(hasPromptedKey, true);
        (void)screenCapture_.requestScreenCaptureAccess();
    }
    openSystemSettings();
    // Visits are counted here and not in openSystemSettings(), so opening the pane directly does
    // not bring the staleGrant verdict closer.
    ++settingsVisitCount_;
    startPolling();
}

void ScreenRecordingPermissionMonitor::openSystemSettings() {
    if (!openFirstUrl(
            workspace_,
            {"x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_ScreenCapture",
             "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"})) {
        Logger::preview().error("Failed to open Screen Recording privacy settings.");
    }
}

void ScreenRecordingPermissionMonitor::relaunchApp() {
    AppRelauncher::relaunch();
}

// A request made during a poll joins it without extending it: after 40 of the 60 passes, 20
// remain.
void ScreenRecordingPermissionMonitor::startPolling() {
    if (isPolling_) {
        return;
    }
    isPolling_ = true;
    pollPasses_ = 0;
    schedulePollPass(++pollGeneration_);
}

void ScreenRecordingPermissionMonitor::stopPolling() {
    isPolling_ = false;
    pollSleep_.cancel();
}

// The next pass is scheduled once the previous verdict is in, so passes of one poll do not overlap
// and a slow answer stretches the poll beyond a minute. The wait is kept in pollSleep_ for
// stopPolling() to cancel.
void ScreenRecordingPermissionMonitor::schedulePollPass(std::uint64_t generation) {
    pollSleep_ = loop_.after(pollInterval, [this, generation] { pollPass(generation); });
}

void ScreenRecordingPermissionMonitor::pollPass(std::uint64_t generation) {
    ++pollPasses_;
    // Probed directly, beside any scheduled probe: both read the same state, and an equal
    // verdict changes nothing.
    probe([this, generation] {
        // Cancelling the wait does not recall a probe already under way. If poll 1 stops during
        // its probe and poll 2 starts, isPolling_ is true again, and only the differing generation
        // keeps the old probe from scheduling a second chain of passes.
        if (!isPolling_ || generation != pollGeneration_) {
            return;
        }
        if (*status == Status::granted || pollPasses_ >= maxPollPasses) {
            stopPolling();
            return;
        }
        schedulePollPass(generation);
    });
}

} // namespace korvane
