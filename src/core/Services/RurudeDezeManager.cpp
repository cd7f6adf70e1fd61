/*
 * Records where the windows of other applications stand and later puts them back. Capture asks the
 * accessibility interface first and turns to the system's window list when that yields nothing;
 * the entries form a layout that is handed to the registry. Restore takes the entries strictly one
 * after another: it finds the entry's application, launching it if needed, picks one of its
 * windows and applies the saved frame, and the outcome starts the next entry. Progress lives in a
 * shared Restore object carried by the callbacks, and waits for launched applications are kept in
 * the manager.
 */
#include "Services/RurudeDezeManager.hpp"

#include "Foundation/Logger.hpp"
#include "Platform/Platform.hpp"
#include "Services/Analytics.hpp"
#include "Services/ScreenMonitor.hpp"
#include "Utilities/WindowFrameCoordinates.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvane {
namespace {

bool isFinite(double value) {
    return std::isfinite(value);
}

// Both sides must reach the minimum, and a side exactly at it is enough. A side that is not a
// number fails the comparison, so such a window is left out.
bool qualifies(const Rect& frame) {
    return frame.size.width >= RurudeDezeManager::minimumWindowSide &&
           frame.size.height >= RurudeDezeManager::minimumWindowSide;
}

// Readers of one window-list entry, whose values keep the platform's loose typing.
const PropertyValue* infoValue(const PropertyDictionary& info, const char* key) {
    const auto found = info.find(key);
    // The pointer leads into the dictionary itself and must not outlive it.
    return found != info.end() ? &found->second : nullptr;
}

// Takes an integer, or a real number without a fraction: 42 and 42.0 both give 42, while 42.5, a
// text or a missing key give nullopt.
std::optional<std::int64_t> infoInteger(const PropertyDictionary& info, const char* key) {
    const PropertyValue* value = infoValue(info, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (const auto* integer = value->get<std::int64_t>()) {
        return *integer;
    }
    if (const auto* real = value->get<double>();
        real != nullptr && std::isfinite(*real) && *real == std::trunc(*real)) {
        return static_cast<std::int64_t>(*real);
    }
    return std::nullopt;
}

// A missing or non-numeric value reads as 0, so one bad side does not discard the rest of the
// rectangle; whether the window is kept is then up to qualifies.
double infoNumber(const PropertyDictionary& bounds, const char* key) {
    const PropertyValue* value = infoValue(bounds, key);
    if (value == nullptr) {
        return 0;
    }
    if (const auto* integer = value->get<std::int64_t>()) {
        return static_cast<double>(*integer);
    }
    const auto* real = value->get<double>();
    return real != nullptr ? *real : 0;
}

// The bounds as read; the zero rectangle when absent.
Rect infoBounds(const PropertyDictionary& info) {
    const PropertyValue* value = infoValue(info, WindowInfoKey::bounds);
    const auto* bounds = value != nullptr ? value->get<PropertyDictionary>() : nullptr;
    if (bounds == nullptr) {
        return {};
    }
    return {infoNumber(*bounds, "X"), infoNumber(*bounds, "Y"), infoNumber(*bounds, "Width"),
            infoNumber(*bounds, "Height")};
}

// A title that is missing or not text becomes the empty string, which matchWindow takes to mean
// that there is no title to go by.
std::string infoTitle(const PropertyDictionary& info) {
    const PropertyValue* value = infoValue(info, WindowInfoKey::name);
    const auto* title = value != nullptr ? value->get<std::string>() : nullptr;
    return title != nullptr ? *title : std::string();
}

Point centre(const Rect& rect) {
    return {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
}

} // namespace

// The progress of one restore. It owns a copy of the layout, so the caller's may go away while
// applications are still launching. The index next names the entry in hand until that entry's
// outcome has been counted.
struct RurudeDezeManager::Restore {
    WindowLayout layout;
    std::size_t next = 0;
    WindowLayout::RestoreResult result;
    RestoreCompletion completion;
};

// The values are matched to the members by position, so this order has to follow the order in
// which Facilities declares them.
RurudeDezeManager::Facilities RurudeDezeManager::Facilities::of(Platform& platform) {
    return {platform.accessibility(), platform.workspace(),   platform.screens(),
            platform.windowList(),    platform.application(), platform.scheduler()};
}

RurudeDezeManager::RurudeDezeManager(DockRegistry& registry, AccessibilityPermissionMonitor& accessibility,
                                     Facilities facilities)
    : registry_(registry), accessibility_(accessibility), platform_(facilities) {}

bool RurudeDezeManager::hasAccessibilityPermission() {
    // The monitor gets the chance to refresh before its published value is read, so that a
    // permission changed in the meantime can show up in the answer.
    accessibility_.refreshIfNeeded();
    return *accessibility_.isGranted;
}

// ---- capture ----

WindowLayout RurudeDezeManager::captureLayout(const std::string& name) {
    accessibility_.refreshIfNeeded();
    auto entries = captureViaAccessibility();
    // An empty result does not tell a missing permission from a desktop without qualifying
    // windows; the window list is tried in both cases.
    if (entries.empty()) {
        entries = captureViaWindowList();
    }
    WindowLayout layout(name, std::move(entries));
    registry_.addWindowLayout(layout);
    Logger::snap().notice("Captured layout '%s' with %ld windows.", layout.name,
                          static_cast<long>(layout.entries.size()));
    Analytics::trackSoon(Analytics::Event::rurudeDezeCaptured);
    return layout;
}

// Reads the windows of each running regular application through its AXWindows attribute. An
// application that does not answer, or answers with something other than a list, is passed over,
// so that it does not cost the others their entries. Without the permission the result is empty,
// which sends captureLayout to the window list.
std::vector<WindowLayout::WindowEntry> RurudeDezeManager::captureViaAccessibility() const {
    std::vector<WindowLayout::WindowEntry> entries;
    Accessibility& ax = platform_.accessibility;
    if (!ax.isProcessTrusted()) {
        return entries;
    }
    const std::int32_t ownPID = platform_.application.processIdentifier();
    for (const RunningApplication& app : platform_.workspace.runningApplications()) {
        // The bundle identifier is required because restore recognises the application by it once
        // the process identifier has changed.
        if (app.activationPolicy != RunningApplication::ActivationPolicy::regular ||
            app.processIdentifier == ownPID || !app.bundleIdentifier) {
            continue;
        }
        AXValue value;
        if (ax.copyAttributeValue(ax.createApplication(app.processIdentifier), "AXWindows", value) !=
            AXErrorCode::success) {
            continue;
        }
        const auto* windows = value.get<AXValueArray>();
        if (windows == nullptr) {
            continue;
        }
        for (std::size_t index = 0; index < windows->size(); ++index) {
            const auto* window = (*windows)[index].get<AXUIElement>();
            if (window == nullptr) {
                continue;
            }
            const Rect frame = axBounds(*window);
            if (!qualifies(frame)) {
                continue;
            }
            // The number stored here is the position in the application's window list, counted
            // before filtering: if the second of three windows is too small, the entries get 0 and
            // 2. The window list path stores the system's window number instead. Restore matches
            // by title and place, not by this number.
            entries.emplace_back(static_cast<std::uint32_t>(index), *app.bundleIdentifier,
                                 app.processIdentifier, axTitle(*window), frame, screenUUID(frame));
        }
    }
    return entries;
}

// Builds the same kind of entries from the system's window list, without calling the accessibility
// interface. Each window is tied to its application through the owner's process identifier, looked
// up in a list of running applications taken once at the start.
std::vector<WindowLayout::WindowEntry> RurudeDezeManager::captureViaWindowList() const {
    std::vector<WindowLayout::WindowEntry> entries;
    const std::int32_t ownPID = platform_.application.processIdentifier();
    const auto running = platform_.workspace.runningApplications();
    // Every window, on screen or not, except the desktop's own.
    const auto infos =
        platform_.windowList.copyWindowInfo(WindowListOption::excludeDesktopElements, nullWindowID);
    // If the system returns no list at all, the loop runs over an empty one and the capture ends
    // without entries.
    for (const PropertyDictionary& info : infos.value_or(std::vector<PropertyDictionary>{})) {
        const auto number = infoInteger(info, WindowInfoKey::number);
        const auto ownerPID = infoInteger(info, WindowInfoKey::ownerPID);
        // The normal window layer only, given as an integer.
        const PropertyValue* layerValue = infoValue(info, WindowInfoKey::layer);
        const auto* layer = layerValue != nullptr ? layerValue->get<std::int64_t>() : nullptr;
        // The range is checked before the number is narrowed to 32 bits: 4294967296 would
        // otherwise wrap round to 0 and stand for a different window.
        if (!number || *number < 0 || *number > std::numeric_limits<std::uint32_t>::max() || !ownerPID ||
            *ownerPID == ownPID || layer == nullptr || *layer != 0) {
            continue;
        }
        const auto owner = std::find_if(running.begin(), running.end(), [&](const RunningApplication& app) {
            return app.processIdentifier == *ownerPID;
        });
        // Without a running owner that has a bundle identifier, restore would have nothing to find
        // or launch the application by.
        if (owner == running.end() || !owner->bundleIdentifier) {
            continue;
        }
        const Rect frame = infoBounds(info);
        if (!qualifies(frame)) {
            continue;
        }
        entries.emplace_back(static_cast<std::uint32_t>(*number), *owner->bundleIdentifier,
                             static_cast<std::int32_t>(*ownerPID), infoTitle(info), frame, screenUUID(frame));
    }
    return entries;
}

// Names the screen that holds the centre of the frame, so a window across two screens belongs to
// one of them. With screens spanning x 0 to 1440 and 1440 to 2880, a window at x 1200 that is 800
// wide has its centre at 1600 and goes to the second. The frame is converted first because the
// screens' frames are in AppKit coordinates. A centre outside every screen falls back to the main
// screen.
std::string RurudeDezeManager::screenUUID(const Rect& topLeftFrame) const {
    const Point middle = centre(WindowFrameCoordinates::appKitFrame(topLeftFrame));
    const auto screens = platform_.screens.screens();
    const auto containing = std::find_if(screens.begin(), screens.end(),
                                         [&](const Screen& screen) { return screen.frame.contains(middle); });
    std::optional<Screen> screen =
        containing != screens.end() ? std::optional<Screen>(*containing) : platform_.screens.mainScreen();
    // While no window is active there is no main screen; the first one still names a screen.
    if (!screen && !screens.empty()) {
        screen = screens.front();
    }
    if (!screen) {
        // With no screen to name, the entry is still kept, under this placeholder.
        return "unknown";
    }
    return ScreenMonitor::uuid(*screen, platform_.screens.mainDisplayId());
}

// ---- restore ----

void RurudeDezeManager::restoreLayout(const WindowLayout& layout, RestoreCompletion completion) {
    accessibility_.refreshIfNeeded();
    if (!platform_.accessibility.isProcessTrusted()) {
        Logger::snap().error("Restore requested but Accessibility not granted.");
        WindowLayout::RestoreResult result;
        // Nothing is attempted, so each entry counts as skipped. The result is posted rather than
        // handed over directly, which keeps the completion out of the caller's call on this path
        // as well.
        result.skipped = static_cast<std::int64_t>(layout.entries.size());
        platform_.loop.post([completion = std::move(completion), result] { completion(result); });
        return;
    }
    restoreNext(std::make_shared<Restore>(Restore{layout, 0, {}, std::move(completion)}));
}

// Handles the entry at next, or finishes when none is left; an empty layout therefore finishes at
// once. The outcome may arrive before restoreEntry returns, when the application is already
// running, or much later, after a launch. Nothing after that call may therefore assume that the
// entry is still pending.
void RurudeDezeManager::restoreNext(std::shared_ptr<Restore> restore) {
    if (restore->next == restore->layout.entries.size()) {
        const auto& result = restore->result;
        Logger::snap().notice("Restored layout '%s': %ld ok, %ld skipped, %ld failed.", restore->layout.name,
                              static_cast<long>(result.restored), static_cast<long>(result.skipped),
                              static_cast<long>(result.failed.size()));
        Analytics::trackSoon(Analytics::Event::rurudeDezeRestored);
        // Delivered on a later turn, as an awaited result would be, never inside the caller's call.
        platform_.loop.post([restore] { restore->completion(restore->result); });
        return;
    }
    const WindowLayout::WindowEntry& entry = restore->layout.entries[restore->next];
    // The closure holds the shared Restore, which keeps the entry reference above valid, and the
    // guard ends the chain if the manager has gone by the time the outcome arrives.
    restoreEntry(entry, true, lifetime_.guard([restore](RurudeDezeManager& self, EntryRestoreResult outcome) {
        const auto& done = restore->layout.entries[restore->next];
        switch (outcome.kind) {
        case EntryRestoreResult::Kind::restored:
            ++restore->result.restored;
            break;
        case EntryRestoreResult::Kind::skipped:
            ++restore->result.skipped;
            break;
        case EntryRestoreResult::Kind::failed:
            restore->result.failed.push_back({done, std::move(outcome.reason)});
            break;
        }
        // Moves on only after the outcome is recorded, since the lookup of the finished entry
        // above relies on the old index.
        ++restore->next;
        self.restoreNext(restore);
    }));
}

// Restores directly when the application is running, otherwise launches it and comes back here.
// The second visit passes false for mayLaunch, so an application that quits straight after its
// launch ends as skipped instead of being launched over and over.
void RurudeDezeManager::restoreEntry(const WindowLayout::WindowEntry& entry, bool mayLaunch,
                                     EntryCompletion done) {
    if (const auto application = applicationOf(entry)) {
        done(restoreInto(*application, entry));
        return;
    }
    const auto url = mayLaunch ? platform_.workspace.urlForApplication(entry.ownerBundleID) : std::nullopt;
    if (!url) {
        // Not installed, or already launched once for this entry and still not there.
        done({EntryRestoreResult::Kind::skipped, {}});
        return;
    }
    launchThenRestore(entry, *url, std::move(done));
}

// Moves one window of a running application. The failure text carries the accessibility error
// number; when the call worked but the list was empty, that number is the success code.
RurudeDezeManager::EntryRestoreResult RurudeDezeManager::restoreInto(const RunningApplication& application,
                                                                     const WindowLayout::WindowEntry& entry) {
    Accessibility& ax = platform_.accessibility;
    AXValue value;
    const AXError error =
        ax.copyAttributeValue(ax.createApplication(application.processIdentifier), "AXWindows", value);
    const auto* windows = value.get<AXValueArray>();
    if (error != AXErrorCode::success || windows == nullptr || windows->empty()) {
        return {EntryRestoreResult::Kind::failed, "AXWindows unavailable: " + std::to_string(error)};
    }
    auto window = matchWindow(*windows, entry);
    if (!window) {
        const auto* first = windows->front().get<AXUIElement>();
        if (first == nullptr) {
            return {EntryRestoreResult::Kind::failed, "AXWindows unavailable: " + std::to_string(error)};
        }
        window = *first;
    }
    if (auto reason = applyFrame(entry.frame.cgRect(), *window)) {
        return {EntryRestoreResult::Kind::failed, std::move(*reason)};
    }
    return {EntryRestoreResult::Kind::restored, {}};
}

void RurudeDezeManager::launchThenRestore(const WindowLayout::WindowEntry& entry, const Url& url,
                                          EntryCompletion done) {
    OpenConfiguration configuration;
    // The application opens in the background, so a restore that launches several does not keep
    // taking the focus from the user.
    configuration.activates = false;
    platform_.workspace.openApplication(
        url, configuration,
        lifetime_.guard(
            [entry, done = std::move(done)](RurudeDezeManager& self, std::optional<std::string> error) {
                // A failed launch settles this entry only; the restore goes on with the next one.
                if (error) {
                    done({EntryRestoreResult::Kind::failed, "Launch failed: " + *error});
                    return;
                }
                // The clock starts when the launch is reported as done, not when it was requested,
                // so a slow launch does not use up the waiting time.
                self.awaitLaunched(entry, self.platform_.loop.uptime(), launchSettleSeconds, done);
            }));
}

void RurudeDezeManager::awaitLaunched(const WindowLayout::WindowEntry& entry, double launchedAt, double delay,
                                      EntryCompletion done) {
    // Each wait gets its own id, so waits of two restores running side by side do not replace each
    // other's handles.
    const std::uint64_t id = nextWait_++;
    waits_[id] = platform_.loop.after(delay, [this, id, entry, launchedAt, done] {
        const auto keep = done; // erasing the handle destroys this closure
        waits_.erase(id);
        const bool timedOut = platform_.loop.uptime() - launchedAt >= launchWaitBoundSeconds;
        if (hasWindows(entry) || timedOut) {
            // Launched at most once: a miss now is final.
            restoreEntry(entry, false, keep);
        } else {
            awaitLaunched(entry, launchedAt, launchPollSeconds, keep);
        }
    });
}

// A running process is not enough: a freshly launched application may not have opened a window, or
// may not answer accessibility calls yet. Either counts as no windows, which keeps awaitLaunched
// polling.
bool RurudeDezeManager::hasWindows(const WindowLayout::WindowEntry& entry) const {
    const auto application = applicationOf(entry);
    if (!application) {
        return false;
    }
    AXValue value;
    Accessibility& ax = platform_.accessibility;
    const AXError error =
        ax.copyAttributeValue(ax.createApplication(application->processIdentifier), "AXWindows", value);
    const auto* windows = value.get<AXValueArray>();
    return error == AXErrorCode::success && windows != nullptr && !windows->empty();
}

std::optional<RunningApplication>
RurudeDezeManager::applicationOf(const WindowLayout::WindowEntry& entry) const {
    // A process identifier is only trusted while it still belongs to the entry's application: the
    // system hands out identifiers again, and a recycled one must not move a stranger's windows.
    for (const RunningApplication& app : platform_.workspace.runningApplications()) {
        if (app.processIdentifier == entry.ownerPID && app.bundleIdentifier == entry.ownerBundleID) {
            return app;
        }
    }
    // Falls back to the bundle identifier alone: an entry captured from process 501 still finds
    // its application after that was restarted as process 733.
    return runningApp(entry.ownerBundleID);
}

std::optional<RunningApplication> RurudeDezeManager::runningApp(const std::string& bundleID) const {
    for (const RunningApplication& app : platform_.workspace.runningApplications()) {
        // When several processes share the bundle identifier, the first in the workspace's order
        // is taken.
        if (app.bundleIdentifier == bundleID) {
            return app;
        }
    }
    return std::nullopt;
}

// Prefers the first window with exactly the saved title, and otherwise takes the one whose centre
// is nearest to the saved frame's. The result is nullopt only when the list holds no window
// element.
std::optional<AXUIElement> RurudeDezeManager::matchWindow(const AXValueArray& windows,
                                                          const WindowLayout::WindowEntry& entry) const {
    // An empty title is not compared, since it would pick the first untitled window wherever it
    // stands.
    if (!entry.windowTitle.empty()) {
        for (const AXValue& value : windows) {
            const auto* window = value.get<AXUIElement>();
            if (window != nullptr && axTitle(*window) == entry.windowTitle) {
                return *window;
            }
        }
    }
    std::optional<AXUIElement> best;
    double bestDistance = 0;
    const Rect target = entry.frame.cgRect();
    for (const AXValue& value : windows) {
        const auto* window = value.get<AXUIElement>();
        if (window == nullptr) {
            continue;
        }
        const double distance = boundsDistance(axBounds(*window), target);
        // The strict comparison keeps the earlier of two equally near windows. At distances 10, 30
        // and 10 the first one stays. It also stays when the saved frame is not finite, because no
        // later distance then compares as smaller.
        if (!best || distance < bestDistance) {
            best = *window;
            bestDistance = distance;
        }
    }
    return best;
}

// Sets the size first and the position second, and returns nullopt on success or the reason for
// the failure. The position alone decides the outcome: a refused size is merely logged, so a
// window that cannot be resized still counts as restored once it has moved.
std::optional<std::string> RurudeDezeManager::applyFrame(const Rect& frame, AXUIElement window) {
    Accessibility& ax = platform_.accessibility;
    // A hand-edited layout may hold anything: a size that is not a finite, non-negative number
    // cannot be made into a size value and is left alone, an origin that is not finite cannot be
    // made into a point.
    if (isFinite(frame.size.width) && isFinite(frame.size.height) && frame.size.width >= 0 &&
        frame.size.height >= 0) {
        if (const AXError error = ax.setAttributeValue(window, "AXSize", frame.size);
            error != AXErrorCode::success) {
            Logger::snap().debug("AX size set returned %d.", error);
        }
    }
    // By this point the size may already have been changed, so a failure here does not mean that
    // the window is untouched.
    if (!isFinite(frame.origin.x) || !isFinite(frame.origin.y)) {
        return "Could not create position value.";
    }
    if (const AXError error = ax.setAttributeValue(window, "AXPosition", frame.origin);
        error != AXErrorCode::success) {
        return "Could not move window (AX error " + std::to_string(error) + ").";
    }
    return std::nullopt;
}

// The error code is ignored because the type check below covers it: anything but text gives the
// empty string, and the window is then treated as untitled.
std::string RurudeDezeManager::axTitle(AXUIElement element) const {
    AXValue value;
    (void)platform_.accessibility.copyAttributeValue(element, "AXTitle", value);
    const auto* title = value.get<std::string>();
    return title != nullptr ? *title : std::string();
}

// Position and size are read separately, so if one of them is unavailable only that half keeps its
// default.
Rect RurudeDezeManager::axBounds(AXUIElement element) const {
    Rect bounds;
    AXValue position;
    AXValue size;
    (void)platform_.accessibility.copyAttributeValue(element, "AXPosition", position);
    (void)platform_.accessibility.copyAttributeValue(element, "AXSize", size);
    if (const auto* origin = position.get<Point>()) {
        bounds.origin = *origin;
    }
    if (const auto* extent = size.get<Size>()) {
        bounds.size = *extent;
    }
    return bounds;
}

// The straight-line distance between the centres; a difference in size counts only as far as it
// shifts the centre. A frame at (100, 50) of 400 by 300 has its centre at (300, 200), and against
// a centre at (330, 240) the distance is 50.
double RurudeDezeManager::boundsDistance(const Rect& a, const Rect& b) {
    const Point ca = centre(a);
    const Point cb = centre(b);
    return std::hypot(ca.x - cb.x, ca.y - cb.y);
}

} // namespace korvane
