#pragma once

#include "Platform/Accessibility.hpp"
#include "Platform/EventMonitors.hpp"
#include "Platform/Screens.hpp"
#include "Services/ScreenCapturePermissionMonitor.hpp"
#include "Views/WindowPreview/AltTabOverlayPanel.hpp"
#include "Views/WindowPreview/AltTabWindowSource.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace korvane {

// Makes Option+Tab a system-wide window switcher: watches key presses through a global and a
// local key monitor, opens a full-screen overlay of every window, moves its selection on further
// presses and closes it on Escape or when the view asks. Choosing a window is the view's business.
class AltTabOverlayController {
public:
    static constexpr std::uint16_t tabKeyCode = 48;
    static constexpr std::uint16_t escapeKeyCode = korvane::escapeKeyCode;

    AltTabOverlayController(Accessibility& accessibility, EventMonitors& monitors, const Screens& screens,
                            ScreenCapturePermissionMonitor& screenCapture, AltTabOverlayPanelFactory& panels,
                            AltTabWindowSource& windows);
    AltTabOverlayController(const AltTabOverlayController&) = delete;
    AltTabOverlayController& operator=(const AltTabOverlayController&) = delete;
    ~AltTabOverlayController();

    // Replaces the key monitors: the global one only while Accessibility is trusted, the local one
    // always. Returns whether the global monitor is installed.
    bool start();
    // Removes both monitors; an open overlay stays.
    void stop();
    // Closes the overlay, if one is open.
    void dismiss();

    bool isVisible() const { return panel_ != nullptr && panel_->isVisible(); }
    bool isMonitoringGlobally() const { return globalMonitor_.has_value(); }
    const std::shared_ptr<AltTabOverlayPanel>& panel() const { return panel_; }

    // Whether the switcher acted on this key-down.
    bool handleKeyDown(const MonitoredEvent& event);

private:
    void present();
    void requestScreenCaptureAccessIfNeeded();

    Accessibility& accessibility_;
    EventMonitors& monitors_;
    const Screens& screens_;
    ScreenCapturePermissionMonitor& screenCapture_;
    AltTabOverlayPanelFactory& panels_;
    AltTabWindowSource& windows_;

    std::shared_ptr<AltTabOverlayPanel> panel_;
    std::optional<EventMonitorToken> globalMonitor_;
    std::optional<EventMonitorToken> localMonitor_;
    bool hasRequestedScreenCapture_ = false;
    // Lets monitor handlers and the view's dismiss find out whether the controller still exists.
    std::shared_ptr<AltTabOverlayController*> self_ = std::make_shared<AltTabOverlayController*>(this);
};

} // namespace korvane
