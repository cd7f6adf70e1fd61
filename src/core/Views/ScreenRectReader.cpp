/*
 * Measures the view filling its superview and passes that rectangle on to a binding. Layout pins
 * the view first and then reports, so the reported rectangle belongs to the new size. Each report
 * passes through `onFrameChange`, which queues the write on the scheduler.
 */
#include "Views/ScreenRectReader.hpp"

namespace korvane {

std::unique_ptr<ScreenRectReader::ReportingView> ScreenRectReader::makeNSView(HostView& host) const {
    auto view = std::make_unique<ReportingView>(host);
    view->onFrameChange = reporter();
    return view;
}

void ScreenRectReader::updateNSView(ReportingView& view) const {
    view.onFrameChange = reporter();
    view.reportFrame();
}

std::function<void(const Rect&)> ScreenRectReader::reporter() const {
    // Written on a later turn: never inside the layout pass that measured it.
    return [binding = screenRect_, loop = &loop_](const Rect& rect) {
        // The binding and rectangle are captured by value, so a queued write needs neither the
        // reader nor the view, though the loop must still exist when the callback runs.
        loop->post([binding, rect] { binding(rect); });
    };
}

void ScreenRectReader::ReportingView::viewDidMoveToSuperview() {
    pinToSuperview();
}

void ScreenRectReader::ReportingView::layout() {
    pinToSuperview();
    reportFrame();
}

void ScreenRectReader::ReportingView::viewDidMoveToWindow() {
    reportFrame();
}

void ScreenRectReader::ReportingView::pinToSuperview() {
    const auto superBounds = host_.superviewBounds();
    if (!superBounds) {
        return;
    }
    const Rect frame = host_.frame();
    // A frame that already matches is not set again, so a settled layout pass changes nothing.
    if (frame.size == superBounds->size && frame.origin == Point{0, 0}) {
        return;
    }
    host_.setFrame(*superBounds);
}

void ScreenRectReader::ReportingView::reportFrame() {
    if (!host_.isInWindow()) {
        return;
    }
    const Rect bounds = host_.bounds();
    // An empty area is not reported; the binding keeps its last rectangle.
    if (bounds.size.width <= 0 || bounds.size.height <= 0) {
        return;
    }
    if (onFrameChange) {
        onFrameChange(host_.screenRect(bounds));
    }
}

} // namespace korvane
