#pragma once

#include "Foundation/Geometry.hpp"

#include <memory>

namespace korvane {

class PreviewPopoverView;

// The window the preview popover is drawn in, as the host puts it on screen: borderless, above
// normal windows and pop-up menus, on every desktop, never focused and never activating the
// application, and acting on the first click. It only draws and moves; NativeDockPreviewPanel
// decides when.
class PreviewPanelWindow {
public:
    // How an opacity change proceeds over its duration.
    enum class Curve { easeIn, easeOut };

    virtual ~PreviewPanelWindow() = default;

    // Draws `content` laid out for `size` from now on; nullptr draws nothing.
    virtual void setContent(std::shared_ptr<PreviewPopoverView> content, Size size) = 0;
    // The window's frame in the global space (bottom-left origin); `display` redraws at once.
    virtual void setFrame(const Rect& frame, bool display) = 0;
    virtual Rect frame() const = 0;
    virtual bool isVisible() const = 0;
    // Shows the window in front without activating the application.
    virtual void orderFrontRegardless() = 0;
    virtual void orderOut() = 0;
    // Sets the opacity at once, ending a running fade.
    virtual void setAlpha(double alpha) = 0;
    // Moves the opacity to `alpha` over `seconds`.
    virtual void animateAlpha(double alpha, double seconds, Curve curve) = 0;
};

} // namespace korvane
