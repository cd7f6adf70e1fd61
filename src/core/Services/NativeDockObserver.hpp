#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Geometry.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Scheduler.hpp"
#include "Platform/Accessibility.hpp"
#include "Platform/Workspace.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

// Tells which running application's icon the pointer rests on in the system Dock, and where that
// icon is. The Dock selects the item under the pointer in its item list and announces each change;
// the observer follows those announcements and re-subscribes when the Dock process is replaced.
class NativeDockObserver {
public:
    NativeDockObserver(Accessibility& accessibility, Workspace& workspace, Scheduler& loop);
    NativeDockObserver(const NativeDockObserver&) = delete;
    NativeDockObserver& operator=(const NativeDockObserver&) = delete;
    ~NativeDockObserver();

    // The icon's frame is in Accessibility's space (top-left origin, y downward), unconverted.
    std::function<void(const RunningApplication& application, const Rect& iconFrame)> onDockItemHovered;
    std::function<void()> onDockItemUnhovered;

    void start();
    void stop();
    bool isRunning() const { return isRunning_; }

private:
    void setupObserver();
    void startHealthCheck();
    void checkDockProcess();
    void tearDown();
    void handleSelectionChanged();
    std::optional<AXUIElement> findDockList(AXUIElement application) const;
    std::optional<std::string> subrole(AXUIElement element) const;
    std::optional<RunningApplication> resolveRunningApp(AXUIElement item) const;
    Rect screenRect(AXUIElement item) const;
    std::optional<RunningApplication> runningDock() const;

    Accessibility& accessibility_;
    Workspace& workspace_;
    Scheduler& loop_;

    std::optional<AXObserverRef> axObserver;
    std::optional<AXUIElement> dockListElement;
    std::int32_t currentDockPID = 0;
    Cancellable healthCheckTimer;
    bool isRunning_ = false;
    // The subscription's context: announcements queued when the observer goes away reach no one.
    LifetimeToken<NativeDockObserver> lifetime_{this};
};

} // namespace korvane
