#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Geometry.hpp"
#include "Utilities/MenuBarClearance.hpp"
#include "Views/DockPanelWindow.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace korvane {

class DorezOrozView;

// The window of one dock: borderless, never focused, above normal windows, placeable anywhere
// (also off screen, where auto-hide parks it). It hosts the dock's bar view and shows whatever the
// view lays out; everything it does is decided by its controller. The host implements it; the
// simulated Mac has one that only records.
class DockPanel : public DockPanelWindow {
public:
    // How the panel takes part in Spaces (desktops) and in full-screen applications. The bits are
    // the platform's own values, so a logged behaviour reads the same everywhere.
    struct CollectionBehavior {
        enum Bit : std::uint32_t {
            canJoinAllSpaces = 0x1,
            moveToActiveSpace = 0x2,
            stationary = 0x10,
            ignoresCycle = 0x40,
            fullScreenAuxiliary = 0x100,
            canJoinAllApplications = 0x40000,
        };
        std::uint32_t rawValue = 0;

        bool contains(Bit bit) const { return (rawValue & bit) != 0; }
        bool operator==(const CollectionBehavior&) const = default;
    };

    // A left-button event of the application, seen before it reaches the window under it.
    struct LeftMouseEvent {
        enum class Type { down, up, dragged };
        Type type;
        // The event belongs to this panel (for a press: it happened in this panel).
        bool isInPanel;
        // Where the pointer was when the event happened, in the global bottom-left space. Events
        // are handled on a later turn of the loop, when the pointer may have moved on.
        Point location;
    };
    using LeftMouseHandler = std::function<void(const LeftMouseEvent&)>;

    // Dock panels sit at the main menu's level; auto-hide lowers them only while a move crosses
    // the menu bar.
    static constexpr int level = MenuBarClearance::mainMenuWindowLevel;
    // Seconds of an animated frame change until the controller sets its own.
    static constexpr double initialAnimationDuration = 0.22;

    virtual double customAnimationDuration() const = 0;
    virtual void orderOut() = 0;
    // Takes the panel off screen for good; nothing is shown through it afterwards.
    virtual void close() = 0;
    // Ordered in (shown), whether or not it lies on a display.
    virtual bool isVisible() const = 0;
    virtual void setCollectionBehavior(CollectionBehavior behavior) = 0;
    // The content, replaced with a new view for every new record of the dock.
    virtual void setRootView(std::shared_ptr<DorezOrozView> view) = 0;
    // Sees every left-button press, drag and release of the application and lets each through
    // unchanged. Cancelling the handle removes the monitor; an inactive handle means the window
    // system gave none.
    [[nodiscard]] virtual Cancellable monitorLeftMouseEvents(LeftMouseHandler handler) = 0;
};

// Makes the dock panels: one per shown dock.
class DockPanelFactory {
public:
    virtual ~DockPanelFactory() = default;
    // A panel at `contentRect` (global space, bottom-left origin), at DockPanel::level, with the
    // initial animation duration and the given behaviour, not yet ordered in.
    virtual std::shared_ptr<DockPanel> makePanel(const Rect& contentRect,
                                                 DockPanel::CollectionBehavior behavior) = 0;
};

} // namespace korvane
