#pragma once

#include "Platform/Screens.hpp"
#include "Views/DockPanel.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace korvane {

// A dock panel that only records: every frame it was given with the level and animation time in
// force, whether it is ordered in, its behaviour and content. Tests press and drag the mouse in it
// through its left-mouse monitor.
class SimDockPanel : public DockPanel {
public:
    struct Move {
        Rect frame;
        bool animate;
        double duration;
        int level;
    };

    SimDockPanel(const Screens& screens, const Rect& contentRect, CollectionBehavior behavior);

    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame, bool display, bool animate) override;
    void setLevel(int level) override { level_ = level; }
    void orderFrontRegardless() override;
    void setCustomAnimationDuration(double seconds) override { duration_ = seconds; }
    std::optional<Screen> screen() const override;
    void closePopovers() override { ++popoverClosings_; }
    // The simulated content opens no popover windows.
    bool showsPopover() const override { return false; }
    double customAnimationDuration() const override { return duration_; }
    void orderOut() override;
    void close() override;
    bool isVisible() const override { return visible_; }
    void setCollectionBehavior(CollectionBehavior behavior) override { behavior_ = behavior; }
    void setRootView(std::shared_ptr<DorezOrozView> view) override;
    Cancellable monitorLeftMouseEvents(LeftMouseHandler handler) override;

    // What a test reads.
    int level() const { return level_; }
    CollectionBehavior collectionBehavior() const { return behavior_; }
    const std::shared_ptr<DorezOrozView>& rootView() const { return rootView_; }
    int rootViewsSet() const { return rootViewsSet_; }
    bool isClosed() const { return closed_; }
    // How many times the panel was told to close its popovers.
    int popoverClosings() const { return popoverClosings_; }
    const std::vector<Move>& moves() const { return moves_; }
    bool hasMouseMonitor() const { return static_cast<bool>(*mouseHandler_); }
    // Hands an event to the monitor, as the window system would.
    void sendLeftMouse(LeftMouseEvent::Type type, Point location, bool inPanel = true) const;
    // The window system refuses to install monitors from now on.
    void refuseMonitors() { refusesMonitors_ = true; }

private:
    const Screens& screens_;
    Rect frame_;
    int level_ = DockPanel::level;
    double duration_ = DockPanel::initialAnimationDuration;
    CollectionBehavior behavior_;
    bool visible_ = false;
    bool closed_ = false;
    int popoverClosings_ = 0;
    std::vector<Move> moves_;
    std::shared_ptr<DorezOrozView> rootView_;
    int rootViewsSet_ = 0;
    std::shared_ptr<LeftMouseHandler> mouseHandler_ = std::make_shared<LeftMouseHandler>();
    bool refusesMonitors_ = false;
};

// Makes SimDockPanels and keeps every one it made, in order.
class SimDockPanelFactory : public DockPanelFactory {
public:
    explicit SimDockPanelFactory(const Screens& screens) : screens_(screens) {}

    std::shared_ptr<DockPanel> makePanel(const Rect& contentRect,
                                         DockPanel::CollectionBehavior behavior) override;

    const std::vector<std::shared_ptr<SimDockPanel>>& made() const { return made_; }
    // The most recent panel, or nullptr.
    std::shared_ptr<SimDockPanel> last() const { return made_.empty() ? nullptr : made_.back(); }

private:
    const Screens& screens_;
    std::vector<std::shared_ptr<SimDockPanel>> made_;
};

} // namespace korvane
