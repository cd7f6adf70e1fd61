/*
 * Models a dock panel as plain state: frame, visibility, root view and one mouse handler slot.
 * Frame changes are logged as well as applied, and mouse events reach the handler synchronously
 * through sendLeftMouse(). The factory keeps a shared pointer to each panel it makes, so a panel
 * can be inspected after its user lets go.
 */
#include "SimDockPanel.hpp"

namespace korvane {

SimDockPanel::SimDockPanel(const Screens& screens, const Rect& contentRect, CollectionBehavior behavior)
    : screens_(screens), frame_(contentRect), behavior_(behavior) {}

void SimDockPanel::setFrame(const Rect& frame, bool, bool animate) {
    // Captures the level and animation duration in force at the time of the move, which later
    // changes do not alter.
    moves_.push_back({frame, animate, customAnimationDuration(), level_});
    frame_ = frame;
}

// Closing is final: a closed panel stays hidden.
void SimDockPanel::orderFrontRegardless() {
    if (!closed_) {
        visible_ = true;
    }
}

std::optional<Screen> SimDockPanel::screen() const {
    // The display holding most of the panel, as the window system answers; none when the panel
    // lies wholly off screen.
    std::optional<Screen> best;
    double bestArea = 0;
    for (const auto& screen : screens_.screens()) {
        const Rect overlap = screen.frame.intersection(frame_);
        const double area = overlap.width() * overlap.height();
        // Strictly greater, so a mere touching edge does not count and a tie keeps the earlier
        // screen. Overlaps of 70 by 50 and 30 by 50 give 3500 and 1500, so the first screen wins.
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

void SimDockPanel::orderOut() {
    visible_ = false;
}

void SimDockPanel::close() {
    visible_ = false;
    closed_ = true;
    rootView_.reset();
}

void SimDockPanel::setRootView(std::shared_ptr<DorezOrozView> view) {
    rootView_ = std::move(view);
    ++rootViewsSet_;
}

Cancellable SimDockPanel::monitorLeftMouseEvents(LeftMouseHandler handler) {
    // A refusal hands back an empty Cancellable and leaves the slot as it was.
    if (refusesMonitors_) {
        return {};
    }
    *mouseHandler_ = std::move(handler);
    std::weak_ptr<LeftMouseHandler> weak = mouseHandler_;
    return Cancellable([weak] {
        if (auto slot = weak.lock()) {
            *slot = nullptr;
        }
    });
}

void SimDockPanel::sendLeftMouse(LeftMouseEvent::Type type, Point location, bool inPanel) const {
    if (*mouseHandler_) {
        // Runs a copy, because the handler may cancel its own monitor and so clear the slot while
        // it is running.
        const auto handler = *mouseHandler_;
        handler({type, inPanel, location});
    }
}

std::shared_ptr<DockPanel> SimDockPanelFactory::makePanel(const Rect& contentRect,
                                                          DockPanel::CollectionBehavior behavior) {
    auto panel = std::make_shared<SimDockPanel>(screens_, contentRect, behavior);
    made_.push_back(panel);
    return panel;
}

} // namespace korvane
