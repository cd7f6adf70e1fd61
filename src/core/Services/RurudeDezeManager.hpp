#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Scheduler.hpp"
#include "Models/WindowLayout.hpp"
#include "Platform/Accessibility.hpp"
#include "Platform/Application.hpp"
#include "Platform/Screens.hpp"
#include "Platform/WindowList.hpp"
#include "Platform/Workspace.hpp"
#include "Services/AccessibilityPermissionMonitor.hpp"
#include "Services/DockRegistry.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class Platform;

// Window Snap: captures where every window of the running applications is under a name, and puts
// the windows back later, launching applications that are not running. Layouts live in the
// registry; the manager keeps nothing between calls except the restores still running.
class RurudeDezeManager {
public:
    using RestoreCompletion = std::function<void(WindowLayout::RestoreResult)>;

    // The platform facilities capture and restore read and act through.
    struct Facilities {
        Accessibility& accessibility;
        Workspace& workspace;
        const Screens& screens;
        const WindowList& windowList;
        const Application& application;
        Scheduler& loop;

        // The platform's own facilities.
        static Facilities of(Platform& platform);
    };

    // Windows smaller than this on either side are not worth putting back (palettes, slivers).
    static constexpr double minimumWindowSide = 20;
    // An application the restore launched gets this long before its windows are looked for.
    static constexpr double launchSettleSeconds = 1.5;
    // Then it is looked for again this often ...
    static constexpr double launchPollSeconds = 0.5;
    // ... until it shows a window or this long after the launch: slow starters still get their
    // frame, and an application that never appears under its identifier cannot hold a restore up.
    static constexpr double launchWaitBoundSeconds = 10;

    RurudeDezeManager(DockRegistry& registry, AccessibilityPermissionMonitor& accessibility,
                      Facilities facilities);
    RurudeDezeManager(const RurudeDezeManager&) = delete;
    RurudeDezeManager& operator=(const RurudeDezeManager&) = delete;

    // Captures the windows now, stores the layout in the registry (also an empty one) and returns it.
    WindowLayout captureLayout(const std::string& name);
    // Restores the entries one after another; `completion` runs on the loop with the counts.
    void restoreLayout(const WindowLayout& layout, RestoreCompletion completion);

    bool hasAccessibilityPermission();
    void requestAccessibilityPermission() { accessibility_.requestAccess(); }

private:
    struct EntryRestoreResult {
        enum class Kind { restored, skipped, failed } kind;
        std::string reason;
    };
    using EntryCompletion = std::function<void(EntryRestoreResult)>;
    struct Restore;

    std::vector<WindowLayout::WindowEntry> captureViaAccessibility() const;
    std::vector<WindowLayout::WindowEntry> captureViaWindowList() const;
    std::string screenUUID(const Rect& topLeftFrame) const;

    void restoreNext(std::shared_ptr<Restore> restore);
    void restoreEntry(const WindowLayout::WindowEntry& entry, bool mayLaunch, EntryCompletion done);
    // Applies the entry to a running application's windows.
    EntryRestoreResult restoreInto(const RunningApplication& application,
                                   const WindowLayout::WindowEntry& entry);
    void launchThenRestore(const WindowLayout::WindowEntry& entry, const Url& url, EntryCompletion done);
    void awaitLaunched(const WindowLayout::WindowEntry& entry, double launchedAt, double delay,
                       EntryCompletion done);
    bool hasWindows(const WindowLayout::WindowEntry& entry) const;

    std::optional<RunningApplication> applicationOf(const WindowLayout::WindowEntry& entry) const;
    std::optional<RunningApplication> runningApp(const std::string& bundleID) const;
    std::optional<AXUIElement> matchWindow(const AXValueArray& windows,
                                           const WindowLayout::WindowEntry& entry) const;
    std::optional<std::string> applyFrame(const Rect& frame, AXUIElement window);
    std::string axTitle(AXUIElement element) const;
    Rect axBounds(AXUIElement element) const;
    static double boundsDistance(const Rect& a, const Rect& b);

    DockRegistry& registry_;
    AccessibilityPermissionMonitor& accessibility_;
    Facilities platform_;
    // The waits of launched applications, by a number per wait, dropped with the manager.
    std::map<std::uint64_t, Cancellable> waits_;
    std::uint64_t nextWait_ = 1;
    LifetimeToken<RurudeDezeManager> lifetime_{this};
};

} // namespace korvane
