/*
 * Moves the panel's window between hidden and shown, with a fade each way. Each dismissal
 * remembers the presentation count it started from and compares it when its timer fires, so the
 * window is ordered out only if nothing was presented meanwhile.
 */
#include "Views/WindowPreview/NativeDockPreviewPanel.hpp"

namespace korvane {

void NativeDockPreviewPanel::present(std::shared_ptr<PreviewPopoverView> content, Point origin, Size size) {
    ++presentations_;
    host(std::move(content), size);
    window_.setFrame(Rect(origin, size), false);
    if (window_.isVisible()) {
        // A visible window may be fading out; setting the opacity ends that fade, which would
        // otherwise run on to zero.
        window_.setAlpha(1);
        window_.orderFrontRegardless();
        return;
    }
    // Transparent before it is ordered front, or it would flash at full opacity before fading in.
    window_.setAlpha(0);
    window_.orderFrontRegardless();
    window_.animateAlpha(1, fadeInDuration, PreviewPanelWindow::Curve::easeOut);
}

void NativeDockPreviewPanel::refreshHostedContent(std::shared_ptr<PreviewPopoverView> content, Size size) {
    if (!hostingView_) {
        return;
    }
    host(std::move(content), size);
}

void NativeDockPreviewPanel::host(std::shared_ptr<PreviewPopoverView> content, Size size) {
    hostingView_ = NativeDockPreviewHostingView{std::move(content), Rect({0, 0}, size)};
    window_.setContent(hostingView_->rootView, hostingView_->frame.size);
}

void NativeDockPreviewPanel::dismiss(std::function<void()> completion) {
    if (!window_.isVisible()) {
        if (completion) {
            completion();
        }
        return;
    }
    window_.animateAlpha(0, fadeOutDuration, PreviewPanelWindow::Curve::easeIn);
    // The slot exists before the timer so the callback can find its own entry. List iterators
    // survive other insertions and erasures, so overlapping dismissals do not disturb each other.
    auto slot = pendingDismissals_.emplace(pendingDismissals_.end());
    *slot = loop_.after(fadeOutDuration,
                        [this, slot, presentation = presentations_, completion = std::move(completion)] {
                            // Keeps the callable alive while it runs; the slot goes afterwards.
                            Cancellable finished = std::move(*slot);
                            pendingDismissals_.erase(slot);
                            finishDismissal(presentation, completion);
                        });
}

void NativeDockPreviewPanel::finishDismissal(std::uint64_t presentation, std::function<void()> completion) {
    if (presentation == presentations_) {
        window_.orderOut();
        // Restored only once the window is off screen, so the panel does not reappear for a
        // moment.
        window_.setAlpha(1);
    }
    if (completion) {
        completion();
    }
}

} // namespace korvane
