/*
 * Turns one dock's record into the state of its panel. A record comes in through update(), which
 * renews the view if it is outdated, the Spaces behaviour, the drag monitor, the frame and finally
 * auto-hide. Placement runs through applyLayout(), which works out the frame from the record and
 * the live rows and either sets it or leaves it to auto-hide. Mouse events on a floating dock take
 * the opposite way: they move the panel directly, and the release writes the new place to the
 * registry. While such a drag is on, isUserDraggingFloating_ holds the layout methods back.
 */
#include "Views/DockPanelController.hpp"

#include "Foundation/Logger.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "Views/DorezOrozView.hpp"

#include <algorithm>

namespace korvane {

DockPanelController::DockPanelController(DockConfiguration config, DockRegistry& registry,
                                         RunningAppsMonitor& runningApps, SystemDockReader& systemDock,
                                         DockPanelServices services)
    : config_(std::move(config))
    , registry_(registry)
    , runningApps_(runningApps)
    , systemDock_(systemDock)
    , services_(std::move(services))
    , presentation_(std::make_unique<DockPanelPresentation>(!config_.behavior.collapsesToButton()))
    , barState_(DockBarState::make(services_.iconOverrides)) {
    // The handlers use barState_ and config_, which the initializer list has set by now. A dock
    // that collapses to a button starts collapsed, any other starts expanded.
    observePresentation();
}

DockPanelController::~DockPanelController() {
    // After an explicit close() the panel is gone, so the view is not told a second time that it
    // disappears. Auto-hide and the drag monitor are set up only once there is a panel, so without
    // one there is nothing to stop.
    if (panel_) {
        close();
    }
}

// ---- derived values ---------------------------------------------------------------------------

bool DockPanelController::isCollapsed() const {
    return config_.behavior.isCollapsed(*presentation_->isExpanded);
}

std::string DockPanelController::placementDescription() const {
    return config_.isFloating ? "floating" : std::string(config_.dockEdge.rawValue()) + " edge";
}

bool DockPanelController::shouldHideForFullScreen(const Screen& screen) const {
    return config_.behavior.fullScreenVisibility == DockBehavior::FullScreenVisibility::hide &&
           services_.desktop.hasFullScreenWindow(screen);
}

DockEdge DockPanelController::hideEdge(const Rect& restFrame, const Rect& visibleFrame) const {
    return config_.isFloating ? DockEdge::nearest(restFrame.center(), visibleFrame) : config_.dockEdge;
}

DockPanel::CollectionBehavior DockPanelController::collectionBehavior() const {
    using B = DockPanel::CollectionBehavior;
    // A dock on all Spaces gets 0x10 + 0x40 + 0x40000 + 0x1 = 0x40051, and 0x40151 if it also
    // stays over full-screen applications. Exactly one of canJoinAllSpaces and moveToActiveSpace
    // is set.
    std::uint32_t bits = B::stationary | B::ignoresCycle | B::canJoinAllApplications;
    bits |= config_.showOnAllSpaces ? B::canJoinAllSpaces : B::moveToActiveSpace;
    if (config_.behavior.fullScreenVisibility == DockBehavior::FullScreenVisibility::alwaysVisible) {
        bits |= B::fullScreenAuxiliary;
    }
    return {bits};
}

std::optional<Screen> DockPanelController::screenForPanel() const {
    if (config_.screenUUID) {
        if (auto screen = registry_.screenMonitor().screen(*config_.screenUUID)) {
            return screen;
        }
    }
    // Reached as well when the record names a display that is not attached, so a panel that exists
    // keeps to the display it is on.
    if (panel_) {
        if (auto screen = panel_->screen()) {
            return screen;
        }
    }
    if (auto screen = services_.screens.mainScreen()) {
        return screen;
    }
    const auto all = services_.screens.screens();
    if (!all.empty()) {
        return all.front();
    }
    return std::nullopt;
}

DockDisplayMetrics DockPanelController::currentMetrics() const {
    // Computed anew at each call from the running applications and the system Dock, so two calls
    // may differ although the record has not changed.
    return DorezOrozView::metrics(DorezOrozView::liveRows(config_, runningApps_, systemDock_), config_);
}

Rect DockPanelController::layoutFrame(const Screen& screen) const {
    return DockEdgeLayout::frame(config_, screen, currentMetrics(), isCollapsed());
}

// ---- operations the pool calls ----------------------------------------------------------------

void DockPanelController::show() {
    if (!panel_) {
        createPanel();
    }
    applyLayout(false);
    ensureVisibleOnDesktop();
    Logger::dock().info("Panel shown for dock: %s.", config_.name);
}

void DockPanelController::update(const DockConfiguration& config) {
    // The pool lays every dock out again at each launch, quit and activation of any application;
    // a dock whose view would show the same keeps it.
    const bool sameRecord = config == config_;
    // Must be worked out before config_ is replaced: the comparison needs the old record, and the
    // hosted view was built for it.
    const bool viewIsCurrent = hostingController_ && sameRecord && hostingController_->showsCurrentState();
    const bool wasCollapsible = config_.behavior.collapsesToButton();
    config_ = config;
    const bool collapsible = config_.behavior.collapsesToButton();
    // Expansion is reset only when the setting flips, so other edits leave an expanded dock
    // expanded. The write runs the handler from observePresentation() at once, and that handler
    // reads config_, which therefore has to hold the new record already.
    if (wasCollapsible != collapsible) {
        presentation_->isExpanded = !collapsible;
    }
    if (panel_) {
        if (!viewIsCurrent) {
            panel_->setRootView(makeRootView());
        }
        panel_->setCollectionBehavior(collectionBehavior());
    }
    // Replacing the monitor also ends a drag in progress and clears isUserDraggingFloating_, so
    // the layout that follows is not held back.
    syncFloatingDragMonitor();
    applyLayout(false);
    // The same record is no new record: a running auto-hide keeps its phase with the new layout
    // it was just handed, so an application switch does not pop a hidden dock out.
    if (sameRecord && config_.autoHide() && autoHideController_ && autoHideController_->isRunning()) {
        return;
    }
    syncAutoHide();
}

void DockPanelController::refreshDesktopVisibility() {
    const auto screen = screenForPanel();
    if (!panel_ || !screen) {
        return;
    }
    // The pool calls this at every tick of its timer, so each branch has to bear repetition: a
    // plain dock is ordered out only while it is visible.
    if (shouldHideForFullScreen(*screen)) {
        if (config_.autoHide()) {
            if (autoHideController_) {
                autoHideController_->hideImmediately();
            }
        } else if (panel_->isVisible()) {
            panel_->closePopovers();
            panel_->orderOut();
        }
        return;
    }
    // An auto-hiding dock is not ordered in from here. Its own controller decides, and is asked
    // only if the dock is set to stay visible on the desktop.
    if (config_.autoHide()) {
        if (config_.behavior.stayVisibleOnDesktop && autoHideController_) {
            autoHideController_->refreshForDesktop(*screen);
        }
        return;
    }
    // A panel already shown is left alone, so a timer tick neither reorders it nor sets its frame
    // again.
    if (!panel_->isVisible()) {
        ensureVisibleOnDesktop();
    }
}

void DockPanelController::hide() {
    if (autoHideController_) {
        autoHideController_->stop(false);
    }
    if (panel_) {
        // The panel and its view are kept, so a later show() orders the same panel in again.
        panel_->closePopovers();
        panel_->orderOut();
    }
}

void DockPanelController::relayout() {
    applyLayout(false);
    syncAutoHide();
}

void DockPanelController::close() {
    // Auto-hide was started with this panel and the monitor was obtained from it, so both end
    // before the panel is closed and dropped.
    if (autoHideController_) {
        autoHideController_->stop(false);
        autoHideController_.reset();
    }
    stopFloatingDragMonitor();
    if (hostingController_) {
        hostingController_->disappear();
    }
    if (panel_) {
        panel_->close();
        panel_.reset();
    }
}

// ---- internals --------------------------------------------------------------------------------

void DockPanelController::createPanel() {
    const auto screen = screenForPanel();
    // Without a display panel_ stays empty and the layout methods return early; the next show()
    // tries again.
    if (!screen) {
        return;
    }
    panel_ = services_.panels.makePanel(layoutFrame(*screen), collectionBehavior());
    panel_->setLevel(DockPanel::level);
    // The view goes in before the panel is ordered front, so the panel does not appear empty. The
    // monitor and auto-hide come after makePanel() because both return early while panel_ is
    // empty.
    panel_->setRootView(makeRootView());
    syncFloatingDragMonitor();
    panel_->orderFrontRegardless();
    syncAutoHide();
    Logger::dock().info("Panel created for dock '%s' — %s.", config_.name, placementDescription());
}

std::shared_ptr<DorezOrozView> DockPanelController::makeRootView() {
    // The new view is handed the same presentation_ and barState_ as the one before, so the
    // expansion and the open folder outlast the replacement.
    hostingController_ = std::make_shared<DorezOrozView>(
        config_,
        DorezOrozView::Environment{registry_, runningApps_, systemDock_, *presentation_,
                                   services_.iconOverrides, services_.previews, services_.loop},
        barState_);
    return hostingController_;
}

void DockPanelController::applyLayout(bool animated) {
    const auto screen = screenForPanel();
    // During a drag the pointer decides the frame; a layout would pull the panel back to its
    // recorded place.
    if (!panel_ || !screen || isUserDraggingFloating_) {
        return;
    }
    const Rect frame = layoutFrame(*screen);
    closePopoversUnlessPlacedOn(*screen);
    // A dock auto-hide keeps past its edge is put at its new hidden frame by auto-hide alone: sent
    // to its rest frame first, it would show there for a moment.
    if (!(config_.autoHide() && autoHideController_ && autoHideController_->isHidden())) {
        // The duration stays on the panel, so an unanimated layout sets it to 0 instead of leaving
        // the last value.
        panel_->setCustomAnimationDuration(animated ? layoutAnimationDuration : 0);
        panel_->setFrame(frame, true, animated);
    }
    // Auto-hide needs the new rest frame even while the dock is hidden. If it has no controller
    // yet, syncAutoHide() creates one and passes it the frame.
    if (config_.autoHide()) {
        if (autoHideController_) {
            autoHideController_->updateLayout(frame, screen->frame, screen->visibleFrame,
                                              hideEdge(frame, screen->visibleFrame),
                                              DockAutoHideController::Settings(config_.behavior));
        }
        return;
    }
    // What ensureVisibleOnDesktop() does, except setting the frame again: a second, unanimated
    // move to the same frame would cut short the animation just started.
    if (!shouldHideForFullScreen(*screen)) {
        panel_->orderFrontRegardless();
        // A controller is found here when the new record has just switched auto-hide off;
        // syncAutoHide() stops and drops it afterwards.
        if (autoHideController_) {
            autoHideController_->forceVisible(frame);
        }
    }
}

void DockPanelController::ensureVisibleOnDesktop() {
    const auto screen = screenForPanel();
    // The drag check matters here too: this method sets the frame itself, apart from
    // applyLayout().
    if (!panel_ || !screen || shouldHideForFullScreen(*screen) || isUserDraggingFloating_) {
        return;
    }
    const Rect frame = layoutFrame(*screen);
    panel_->orderFrontRegardless();
    closePopoversUnlessPlacedOn(*screen);
    panel_->setFrame(frame, true, false);
    if (autoHideController_) {
        autoHideController_->forceVisible(frame);
    }
}

void DockPanelController::closePopoversUnlessPlacedOn(const Screen& screen) {
    // Callers have checked panel_ already. The first layout has no earlier placement and closes
    // nothing. A dock that grows along the bottom edge keeps its popovers; one moved from the
    // bottom to the left edge of the same display loses them.
    Placement now{config_.dockEdge, screen.uuidString(services_.screens.mainDisplayId())};
    if (placement_ && *placement_ != now) {
        panel_->closePopovers();
    }
    placement_ = std::move(now);
}

void DockPanelController::syncAutoHide() {
    const auto screen = screenForPanel();
    if (!panel_ || !screen) {
        return;
    }
    const Rect frame = layoutFrame(*screen);
    if (config_.autoHide()) {
        if (!autoHideController_) {
            autoHideController_ = std::make_unique<DockAutoHideController>(
                services_.loop, services_.pointer, services_.screens, services_.desktop);
        }
        // Also called for a controller that is already running, which then starts over with the
        // new frame and settings. update() returns before this point when the record is unchanged,
        // to spare a running one that restart.
        autoHideController_->start(panel_, frame, screen->frame, screen->visibleFrame,
                                   hideEdge(frame, screen->visibleFrame),
                                   DockAutoHideController::Settings(config_.behavior), config_.name);
        return;
    }
    if (autoHideController_) {
        // Unlike hide() and close(), this stops with true, so that the dock is revealed: from now
        // on it has to stay in view.
        autoHideController_->stop(true);
        autoHideController_.reset();
    }
    ensureVisibleOnDesktop();
}

void DockPanelController::observePresentation() {
    // Followed inside the change, so the panel has its new size before anyone draws the new state.
    presentation_->isExpanded
        .sinkChanges(lifetime_.guard([](DockPanelController& self, bool) {
            if (self.config_.behavior.collapsesToButton()) {
                self.applyLayout(true);
                self.barState_->needsDisplay(); // the button or the bar
            }
        }))
        .store(cancellables_);
    presentation_->openFolderItemID
        .sinkChanges(lifetime_.guard(
            [](DockPanelController& self, const std::optional<Uuid>&) { self.barState_->needsDisplay(); }))
        .store(cancellables_);
}

void DockPanelController::syncFloatingDragMonitor() {
    // Stopping first means there is at most one monitor, and a dock that no longer floats is left
    // with none.
    stopFloatingDragMonitor();
    if (!config_.isFloating || !panel_) {
        return;
    }
    floatingDragMonitor_ = panel_->monitorLeftMouseEvents(
        lifetime_.guard([](DockPanelController& self, const DockPanel::LeftMouseEvent& event) {
            if (!self.panel_) {
                return;
            }
            // Handled after the event has gone on to the dock's own views, in arrival order.
            self.services_.loop.post(self.lifetime_.guard(
                [event](DockPanelController& controller) { controller.handleFloatingDragEvent(event); }));
        }));
}

void DockPanelController::stopFloatingDragMonitor() {
    floatingDragMonitor_.cancel();
    isUserDraggingFloating_ = false;
    presentation_->isBeingDragged = false;
    dragOriginScreen_.reset();
    dragFrameOrigin_.reset();
}

void DockPanelController::handleFloatingDragEvent(const DockPanel::LeftMouseEvent& event) {
    // Checked again because the event was queued: by this turn the dock may have been closed or
    // attached to an edge.
    if (!config_.isFloating || !panel_) {
        return;
    }
    using Type = DockPanel::LeftMouseEvent::Type;
    switch (event.type) {
    case Type::down:
        // Only the press has to be in the panel. Drags and the release are followed by
        // isUserDraggingFloating_, so the pointer may leave the panel on the way.
        if (!event.isInPanel) {
            return;
        }
        isUserDraggingFloating_ = true;
        presentation_->isBeingDragged = true;
        dragOriginScreen_ = event.location;
        dragFrameOrigin_ = panel_->frame().origin;
        return;
    case Type::dragged: {
        const auto screen = screenForPanel();
        if (!isUserDraggingFloating_ || !dragOriginScreen_ || !dragFrameOrigin_ || !screen) {
            return;
        }
        const Point p = event.location;
        // Measured from the press, not from the previous event: with the panel at (100, 50), a
        // press at (300, 60) and the pointer now at (340, 80), it goes to (140, 70). Clamping thus
        // adds up no error, and the grabbed point is under the pointer again once that comes back
        // from beyond the edge.
        const Rect moved{dragFrameOrigin_->x + (p.x - dragOriginScreen_->x),
                         dragFrameOrigin_->y + (p.y - dragOriginScreen_->y), panel_->frame().width(),
                         panel_->frame().height()};
        const Rect clamped = DockEdgeLayout::clamp(moved, screen->visibleFrame);
        panel_->setFrame(clamped, true, false);
        return;
    }
    case Type::up:
        if (!isUserDraggingFloating_) {
            return;
        }
        // A press released without a move comes through here as well and saves the frame the panel
        // already has.
        isUserDraggingFloating_ = false;
        presentation_->isBeingDragged = false;
        dragOriginScreen_.reset();
        dragFrameOrigin_.reset();
        commitFloatingPlacement();
        return;
    }
}

void DockPanelController::commitFloatingPlacement() {
    const auto screen = screenForPanel();
    if (!config_.isFloating || !panel_ || !screen) {
        return;
    }
    // The registry's record, not this controller's copy: an edit made since the last record
    // arrived (an item removed during the drag, say) must not be undone by writing the place.
    const auto& docks = *registry_.docks;
    const auto it =
        std::find_if(docks.begin(), docks.end(), [&](const auto& d) { return d.id() == config_.id(); });
    if (it == docks.end()) {
        Logger::dock().error("Cannot save floating position — dock %s missing from registry.",
                             config_.id().uuidString());
        return;
    }
    DockConfiguration placed = *it;
    const Rect frame = panel_->frame();
    // The anchor is taken relative to the visible frame, which is also what the drag was clamped
    // to.
    placed.floatingAnchor = DockEdgeLayout::anchor(frame, screen->visibleFrame);
    // A display already named is kept. A dock without one is tied to this display from now on, so
    // the pool hides it when that display is disconnected.
    if (!placed.screenUUID) {
        placed.screenUUID = registry_.screenMonitor().uuid(*screen);
    }
    placed.frame = CGRectCodable(frame);
    // The pool follows the registry's docks, so the changed record comes back to this controller
    // through update().
    registry_.updateDock(placed);
}

} // namespace korvane
