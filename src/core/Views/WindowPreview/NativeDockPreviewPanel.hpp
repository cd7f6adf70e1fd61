#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Geometry.hpp"
#include "Foundation/Scheduler.hpp"
#include "Views/WindowPreview/NativeDockPreviewHostingView.hpp"
#include "Views/WindowPreview/PreviewPanelWindow.hpp"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace korvane {

// The one panel the preview popover is shown in, beside extra docks and the system Dock alike:
// fades in when it appears, takes new content and frames while visible without another fade, and
// fades out when dismissed.
class NativeDockPreviewPanel {
public:
    // Quick enough to follow the pointer, slow enough not to flash.
    static constexpr double fadeInDuration = 0.13;
    static constexpr double fadeOutDuration = 0.10;

    NativeDockPreviewPanel(PreviewPanelWindow& window, Scheduler& loop) : window_(window), loop_(loop) {}
    NativeDockPreviewPanel(const NativeDockPreviewPanel&) = delete;
    NativeDockPreviewPanel& operator=(const NativeDockPreviewPanel&) = delete;

    // Hosts `content` at `origin` (global, bottom-left origin) with `size`; fades in unless the
    // panel is visible already.
    void present(std::shared_ptr<PreviewPopoverView> content, Point origin, Size size);
    // Replaces the hosted content, laid out for `size`; the frame stays. Nothing before the first
    // presentation.
    void refreshHostedContent(std::shared_ptr<PreviewPopoverView> content, Size size);
    // Fades out and orders the panel out, then runs `completion`; at once when it is not visible.
    // A presentation during the fade keeps the panel on screen: an old dismissal never orders out
    // a newer popover. The completion runs either way.
    void dismiss(std::function<void()> completion = nullptr);

    void setFrame(const Rect& frame, bool display) { window_.setFrame(frame, display); }
    void orderFrontRegardless() { window_.orderFrontRegardless(); }
    bool isVisible() const { return window_.isVisible(); }

private:
    void finishDismissal(std::uint64_t presentation, std::function<void()> completion);

    PreviewPanelWindow& window_;
    Scheduler& loop_;
    void host(std::shared_ptr<PreviewPopoverView> content, Size size);

    // Empty until the first presentation, then what was presented last.
    std::optional<NativeDockPreviewHostingView> hostingView_;
    // Counts presentations, so a fade-out that ends after a newer one leaves the panel shown.
    std::uint64_t presentations_ = 0;
    std::list<Cancellable> pendingDismissals_;
};

} // namespace korvane
