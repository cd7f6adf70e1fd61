#include "Views/DockAutoHideController.hpp"

#include "Foundation/Logger.hpp"
#include "Utilities/DesktopVisibility.hpp"
#include "Utilities/MenuBarClearance.hpp"

#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

// Seconds the pointer must rest in the reveal zone before the dock comes back, so a pointer
// passing the edge on its way elsewhere does not pop the dock out.
constexpr double armingDwell = 0.22;
// Points per poll: a pointer moving faster than this is passing through the zone, not resting.
constexpr double pointerSpeedLimit = 28;
// Points the rest frame is grown by for the pointer tests, so the dock does not hide while the
// pointer sits on its very border.
constexpr double restFrameSlack = 8;
// Seconds past the end of a move before the level is restored, so the panel has surely landed.
constexpr double levelRestoreMargin = 0.05;
// Displays whose origins differ by less than this many points are taken for the same display.
constexpr double sameDisplayTolerance = 2;

} // namespace

DockAutoHideController::Settings::Settings(double hideDelay, double revealDepth, bool stayVisibleOnDesktop,
                                           bool hideOnFullScreen)
    : hideDelay(hideDelay)
    , revealDepth(revealDepth)
    , stayVisibleOnDesktop(stayVisibleOnDesktop)
    , hideOnFullScreen(hideOnFullScreen) {}

DockAutoHideController::Settings::Settings(const DockBehavior& behavior)
    : Settings(behavior.autoHideDelay, behavior.revealZoneDepth, behavior.stayVisibleOnDesktop,
               behavior.fullScreenVisibility == DockBehavior::FullScreenVisibility::hide) {}

DockAutoHideController::DesktopChecks DockAutoHideController::DesktopChecks::desktopVisibility() {
    return {[](const Screen& screen) { return DesktopVisibility::hasFullScreenWindow(screen); },
            [](const Screen& screen) { return DesktopVisibility::shouldKeepDocksVisible(screen); }};
}

DockAutoHideController::DockAutoHideController(Scheduler& loop, const Pointer& pointer,
                                               const Screens& screens, DesktopChecks desktop)
    : loop_(loop), pointer_(pointer), screens_(screens), desktop_(std::move(desktop)) {}

void DockAutoHideController::start(std::weak_ptr<DockPanelWindow> panel, const Rect& restFrame,
                                   const Rect& screenFrame, const Rect& visibleFrame, DockEdge edge,
                                   const Settings& settings, std::string dockName) {
    panel_ = std::move(panel);
    restFrame_ = restFrame;
    screenFrame_ = screenFrame;
    visibleFrame_ = visibleFrame;
    edge_ = edge;
    settings_ = settings;
    dockName_ = std::move(dockName);
    phase_ = Phase::visible;
    if (auto strong = panel_.lock()) {
        place(*strong, restFrame_, false, 0);
    }
    startPolling();
}

void DockAutoHideController::updateLayout(const Rect& restFrame, const Rect& screenFrame,
                                          const Rect& visibleFrame, DockEdge edge, const Settings& settings) {
    restFrame_ = restFrame;
    screenFrame_ = screenFrame;
    visibleFrame_ = visibleFrame;
    edge_ = edge;
    settings_ = settings;
    auto panel = panel_.lock();
    if (!panel) {
        return;
    }
    if (phase_ == Phase::hidden) {
        panel->setFrame(hiddenFrame(), false, false);
    } else {
        place(*panel, restFrame_, false, 0);
    }
}

void DockAutoHideController::stop(bool reveal) {
    pollTimer_.cancel();
    hideTask_.cancel();
    menuBarLevelRestore_.cancel();
    if (!reveal) {
        return;
    }
    if (auto panel = panel_.lock()) {
        place(*panel, restFrame_, false, 0);
        phase_ = Phase::visible;
    }
}

void DockAutoHideController::forceVisible(const Rect& frame) {
    auto panel = panel_.lock();
    if (!panel) {
        return;
    }
    cancelPendingHide();
    phase_ = Phase::visible;
    restFrame_ = frame;
    place(*panel, restFrame_, false, 0);
}

void DockAutoHideController::hideImmediately() {
    cancelPendingHide();
    hideDock();
}

void DockAutoHideController::refreshForDesktop(const Screen& display) {
    if (!settings_.stayVisibleOnDesktop || !desktop_.shouldKeepDocksVisible(display)) {
        return;
    }
    if (settings_.hideOnFullScreen && desktop_.hasFullScreenWindow(display)) {
        return;
    }
    cancelPendingHide();
    auto panel = panel_.lock();
    if (phase_ == Phase::hidden && panel) {
        showDock(*panel);
    }
}

void DockAutoHideController::place(DockPanelWindow& panel, const Rect& target, bool animated,
                                   double duration) {
    const Rect band = menuBarBand();
    const bool crosses = MenuBarClearance::animationCrossesMenuBar(panel.frame(), target, band);
    const bool meetsBand = target.intersects(band);
    if (crosses || meetsBand) {
        panel.setLevel(MenuBarClearance::belowMenuBar);
    }
    panel.orderFrontRegardless();
    panel.setCustomAnimationDuration(duration);
    panel.setFrame(target, true, animated);
    menuBarLevelRestore_.cancel();
    if (meetsBand) {
        return; // resting in the band: the panel stays beneath the menu bar
    }
    if (!(animated && crosses)) {
        panel.setLevel(MenuBarClearance::mainMenuWindowLevel);
        return;
    }
    menuBarLevelRestore_ = loop_.after(std::max(0.0, duration + levelRestoreMargin), [this] {
        auto panel = panel_.lock();
        if (panel && !panel->frame().intersects(menuBarBand())) {
            panel->setLevel(MenuBarClearance::mainMenuWindowLevel);
        }
    });
}

void DockAutoHideController::startPolling() {
    pollTimer_ = loop_.every(pollInterval, [this] { tick(); });
}

void DockAutoHideController::tick() {
    auto panel = panel_.lock();
    if (!panel) {
        return;
    }
    // One read a poll: on the desktop each read is a round trip to the display server.
    const Pointer::State pointer = pointer_.state();
    const Point p = pointer.location;
    const double moved = std::hypot(p.x - lastMouse_.x, p.y - lastMouse_.y);
    lastMouse_ = p;

    const auto display = resolvedScreen(*panel);
    const bool fullScreen = settings_.hideOnFullScreen && display && desktop_.hasFullScreenWindow(*display);
    if (settings_.stayVisibleOnDesktop && !fullScreen) {
        if (display && desktop_.shouldKeepDocksVisible(*display)) {
            revealArmedAt_.reset();
            cancelPendingHide();
            if (phase_ == Phase::hidden) {
                showDock(*panel);
            }
            return;
        }
    } else if (fullScreen) {
        if (phase_ == Phase::visible) {
            hideDock();
        }
        return;
    }

    if (pointer.pressedButtons != 0) {
        // A held button (dragging an item out of the dock, say) neither reveals nor hides.
        if (phase_ == Phase::visible && grownRestFrame().contains(p)) {
            cancelPendingHide();
        }
        return;
    }

    if (phase_ == Phase::hidden) {
        if (!revealZone().contains(p) || moved > pointerSpeedLimit) {
            revealArmedAt_.reset();
            return;
        }
        const Date now = loop_.now();
        if (!revealArmedAt_) {
            revealArmedAt_ = now;
        }
        if (now.timeIntervalSince(*revealArmedAt_) >= armingDwell) {
            showDock(*panel);
        }
        return;
    }

    if (!grownRestFrame().contains(p) && !panel->showsPopover()) {
        scheduleHide();
    } else {
        cancelPendingHide();
    }
}

void DockAutoHideController::showDock(DockPanelWindow& panel) {
    if (phase_ == Phase::visible) {
        return;
    }
    phase_ = Phase::visible;
    cancelPendingHide();
    // Start from the hidden frame so the slide always comes in from the edge.
    panel.setFrame(hiddenFrame(), false, false);
    place(panel, restFrame_, true, revealDuration);
    Logger::dock().debug("AutoHide: revealed '%{public}s'.", dockName_);
}

void DockAutoHideController::hideDock() {
    auto panel = panel_.lock();
    if (!panel || phase_ == Phase::hidden) {
        return;
    }
    phase_ = Phase::hidden;
    // Past the edge the dock takes its popovers with it.
    panel->closePopovers();
    place(*panel, hiddenFrame(), true, hideDuration);
    Logger::dock().debug("AutoHide: hid '%{public}s' on %s edge.", dockName_, edge_.rawValue());
}

std::optional<Screen> DockAutoHideController::resolvedScreen(const DockPanelWindow& panel) const {
    if (auto screen = panel.screen()) {
        return screen;
    }
    for (const auto& screen : screens_.screens()) {
        if (std::abs(screen.frame.minX() - screenFrame_.minX()) < sameDisplayTolerance &&
            std::abs(screen.frame.minY() - screenFrame_.minY()) < sameDisplayTolerance) {
            return screen;
        }
    }
    return std::nullopt;
}

void DockAutoHideController::scheduleHide() {
    if (hideTask_.isActive()) {
        return; // the first request keeps its deadline
    }
    hideTask_ = loop_.after(std::max(0.0, settings_.hideDelay), [this] {
        hideTask_.cancel();
        // The pointer may have come onto the dock since the last poll saw it away: a dock under
        // the pointer stays, and the next poll that finds the pointer away starts a new delay.
        if (grownRestFrame().contains(pointer_.mouseLocation())) {
            return;
        }
        hideDock();
    });
}

Rect DockAutoHideController::grownRestFrame() const {
    return restFrame_.insetBy(-restFrameSlack, -restFrameSlack);
}

Rect DockAutoHideController::revealZone() const {
    return DockEdgeLayout::revealZone(edge_, visibleFrame_, settings_.revealDepth, restFrame_);
}

Rect DockAutoHideController::hiddenFrame() const {
    return DockEdgeLayout::hiddenFrame(restFrame_, edge_, screenFrame_);
}

Rect DockAutoHideController::menuBarBand() const {
    return MenuBarClearance::menuBarBand(screenFrame_, visibleFrame_);
}

} // namespace korvane
