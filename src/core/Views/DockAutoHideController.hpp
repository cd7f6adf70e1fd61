#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/Geometry.hpp"
#include "Foundation/Scheduler.hpp"
#include "Models/DockBehavior.hpp"
#include "Platform/Pointer.hpp"
#include "Platform/Screens.hpp"
#include "Utilities/DockEdgeLayout.hpp"
#include "Views/DockPanelWindow.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korvane {

// Slides one auto-hiding dock's panel just past its display's edge once the pointer has left it
// for a while, and back when the pointer rests in a thin strip along that edge. It polls the
// pointer, keeps the dock hidden over full-screen windows and shown while the desktop asks for
// it, and lowers the panel beneath the menu bar while a move crosses it.
class DockAutoHideController {
public:
    struct Settings {
        // Seconds the pointer must stay away before the dock hides.
        double hideDelay;
        // Points: depth of the strip along the edge that reveals the dock.
        double revealDepth;
        // Keep the dock shown while the desktop says docks on its display must stay visible.
        bool stayVisibleOnDesktop;
        // Keep the dock hidden over a full-screen window on its display.
        bool hideOnFullScreen;

        Settings(double hideDelay, double revealDepth, bool stayVisibleOnDesktop,
                 bool hideOnFullScreen = true);
        explicit Settings(const DockBehavior& behavior);
        static Settings defaultSettings() { return Settings(DockBehavior::defaultBehavior()); }

        bool operator==(const Settings&) const = default;
    };

    // The desktop's two answers about a display; both are asked at every poll.
    struct DesktopChecks {
        std::function<bool(const Screen&)> hasFullScreenWindow;
        std::function<bool(const Screen&)> shouldKeepDocksVisible;

        // The answers of DesktopVisibility, which follows full-screen windows and Show Desktop.
        static DesktopChecks desktopVisibility();
    };

    // Seconds of the hide and reveal moves: quick enough not to make the user wait, slow enough to
    // show where the dock went.
    static constexpr double hideDuration = 0.22;
    static constexpr double revealDuration = 0.18;
    // Seconds between pointer polls: 20 a second catches a pointer at the edge without costing
    // anything noticeable.
    static constexpr double pollInterval = 0.05;

    DockAutoHideController(Scheduler& loop, const Pointer& pointer, const Screens& screens,
                           DesktopChecks desktop = DesktopChecks::desktopVisibility());
    DockAutoHideController(const DockAutoHideController&) = delete;
    DockAutoHideController& operator=(const DockAutoHideController&) = delete;

    // Puts the dock visible at its rest frame at once and (re)starts polling. The panel is held
    // weakly: once it is gone, nothing here touches it.
    void start(std::weak_ptr<DockPanelWindow> panel, const Rect& restFrame, const Rect& screenFrame,
               const Rect& visibleFrame, DockEdge edge, const Settings& settings, std::string dockName);
    // New geometry; the phase stays, and the panel jumps to the matching frame.
    void updateLayout(const Rect& restFrame, const Rect& screenFrame, const Rect& visibleFrame, DockEdge edge,
                      const Settings& settings);
    // Ends polling and every pending task; with `reveal`, puts the dock back at its rest frame.
    void stop(bool reveal);
    // Shows the dock at `frame`, which becomes its rest frame, at once.
    void forceVisible(const Rect& frame);
    void hideImmediately();
    // The keep-visible rule outside the poll, for the panel's own desktop checks.
    void refreshForDesktop(const Screen& display);
    bool isHidden() const { return phase_ == Phase::hidden; }
    // Whether it polls: from `start` until `stop`.
    bool isRunning() const { return pollTimer_.isActive(); }

private:
    enum class Phase { visible, hidden };

    void place(DockPanelWindow& panel, const Rect& target, bool animated, double duration);
    void startPolling();
    void tick();
    void showDock(DockPanelWindow& panel);
    void hideDock();
    std::optional<Screen> resolvedScreen(const DockPanelWindow& panel) const;
    void scheduleHide();
    void cancelPendingHide() { hideTask_.cancel(); }
    Rect grownRestFrame() const;
    Rect revealZone() const;
    Rect hiddenFrame() const;
    Rect menuBarBand() const;

    Scheduler& loop_;
    const Pointer& pointer_;
    const Screens& screens_;
    DesktopChecks desktop_;

    std::weak_ptr<DockPanelWindow> panel_;
    Rect restFrame_;
    Rect screenFrame_;
    Rect visibleFrame_;
    DockEdge edge_ = DockEdge::bottom;
    Settings settings_ = Settings::defaultSettings();
    std::string dockName_;
    Phase phase_ = Phase::visible;
    Cancellable pollTimer_;
    Cancellable hideTask_;
    Cancellable menuBarLevelRestore_;
    // When the pointer began to rest in the reveal zone.
    std::optional<Date> revealArmedAt_;
    // The pointer at the previous poll; the first poll measures its move from the origin.
    Point lastMouse_;
};

} // namespace korvane
