#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Models/DockConfiguration.hpp"
#include "Platform/Screens.hpp"
#include "Utilities/DockDisplayMetrics.hpp"
#include "Views/DockAutoHideController.hpp"
#include "Views/DockBarState.hpp"
#include "Views/DockPanel.hpp"
#include "Views/DockPanelPresentation.hpp"
#include "Views/DockPanelServices.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class DockRegistry;
class DorezOrozView;
class RunningAppsMonitor;
class SystemDockReader;

// Owns one dock's panel and keeps it in step with the dock's record: the panel's Spaces and
// full-screen behaviour, its frame from the edge or the floating anchor and its size from the
// rows and style, the collapse-to-button state, the hand-off to auto-hide, hiding over full-screen
// applications, and dragging a floating dock with the mouse (the new place is written back to the
// registry). Main loop only.
class DockPanelController {
public:
    // Seconds of an animated layout (expanding or collapsing the dock).
    static constexpr double layoutAnimationDuration = 0.2;

    DockPanelController(DockConfiguration config, DockRegistry& registry, RunningAppsMonitor& runningApps,
                        SystemDockReader& systemDock, DockPanelServices services);
    DockPanelController(const DockPanelController&) = delete;
    DockPanelController& operator=(const DockPanelController&) = delete;
    // Closes the panel if there still is one.
    ~DockPanelController();

    // Creates the panel when there is none, lays it out at once and orders it in.
    void show();
    // A new version of the dock's record.
    void update(const DockConfiguration& config);
    // Hides the panel over a full-screen application, shows it again otherwise.
    void refreshDesktopVisibility();
    // Stops auto-hide without revealing and orders the panel out.
    void hide();
    void relayout();
    // Stops auto-hide and the drag monitor, closes and drops the panel.
    void close();

    const DockConfiguration& config() const { return config_; }
    DockPanelPresentation& presentation() { return *presentation_; }
    // Absent until first shown, and again after close().
    const std::shared_ptr<DockPanel>& panel() const { return panel_; }
    bool hasAutoHideController() const { return autoHideController_ != nullptr; }
    bool isUserDraggingFloating() const { return isUserDraggingFloating_; }

    bool isCollapsed() const;
    // For the log: "floating", or the edge and " edge".
    std::string placementDescription() const;
    bool shouldHideForFullScreen(const Screen& screen) const;
    // The edge auto-hide slides toward: a floating dock's nearest edge, else its own.
    DockEdge hideEdge(const Rect& restFrame, const Rect& visibleFrame) const;
    DockPanel::CollectionBehavior collectionBehavior() const;
    // The dock's display, else the panel's, the main one or the first; none without displays.
    std::optional<Screen> screenForPanel() const;
    DockDisplayMetrics currentMetrics() const;
    Rect layoutFrame(const Screen& screen) const;

private:
    void createPanel();
    std::shared_ptr<DorezOrozView> makeRootView();
    void applyLayout(bool animated);
    void ensureVisibleOnDesktop();
    void syncAutoHide();
    void observePresentation();
    void syncFloatingDragMonitor();
    void stopFloatingDragMonitor();
    void handleFloatingDragEvent(const DockPanel::LeftMouseEvent& event);
    void commitFloatingPlacement();
    // Closes the popovers the dock opened when it is laid out on another edge or display than
    // before. Along its edge they follow their tile: a dock showing running applications grows
    // and shrinks as they start and quit, and the user is working in the popover meanwhile.
    void closePopoversUnlessPlacedOn(const Screen& screen);

    DockConfiguration config_;
    DockRegistry& registry_;
    RunningAppsMonitor& runningApps_;
    SystemDockReader& systemDock_;
    DockPanelServices services_;
    std::unique_ptr<DockPanelPresentation> presentation_;
    std::shared_ptr<DockPanel> panel_;
    // The bar view's state for the panel's life: survives every new record.
    std::shared_ptr<DockBarState> barState_;
    // The bar view the panel hosts, kept so that a new record can replace it.
    std::shared_ptr<DorezOrozView> hostingController_;
    // Present only while the dock auto-hides.
    std::unique_ptr<DockAutoHideController> autoHideController_;
    std::vector<Cancellable> cancellables_;
    Cancellable floatingDragMonitor_;
    bool isUserDraggingFloating_ = false;
    std::optional<Point> dragOriginScreen_;
    std::optional<Point> dragFrameOrigin_;
    // The edge and display the panel was last laid out on.
    struct Placement {
        DockEdge edge;
        std::string display;
        bool operator==(const Placement&) const = default;
    };
    std::optional<Placement> placement_;
    // Mouse events queued for handling do nothing once the controller has gone.
    LifetimeToken<DockPanelController> lifetime_{this};
};

} // namespace korvane
