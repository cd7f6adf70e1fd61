/*
 * Stores what each call sets and then appends a line of text to `events`, so tests can check both
 * the final state and the order of the calls.
 */
#include "SimPreviewPanelWindow.hpp"

#include <sstream>

namespace korvane {
namespace {

std::string text(double value) {
    std::ostringstream out;
    // The stream's default format drops trailing zeros and keeps six significant digits: 474.0
    // gives "474", 0.13 gives "0.13".
    out << value;
    return out.str();
}

std::string text(Size size) {
    return text(size.width) + "x" + text(size.height);
}

} // namespace

void SimPreviewPanelWindow::setContent(std::shared_ptr<PreviewPopoverView> content, Size size) {
    content_ = std::move(content);
    contentSize_ = size;
    events.push_back("content " + text(size));
}

void SimPreviewPanelWindow::setFrame(const Rect& frame, bool display) {
    frame_ = frame;
    // `display` is not stored; the suffix is its only trace.
    events.push_back("frame " + text(frame.origin.x) + "," + text(frame.origin.y) + " " + text(frame.size) +
                     (display ? " display" : ""));
}

void SimPreviewPanelWindow::orderFrontRegardless() {
    visible_ = true;
    events.push_back("front");
}

void SimPreviewPanelWindow::orderOut() {
    visible_ = false;
    events.push_back("out");
}

void SimPreviewPanelWindow::setAlpha(double alpha) {
    alpha_ = alpha;
    events.push_back("alpha " + text(alpha));
}

void SimPreviewPanelWindow::animateAlpha(double alpha, double seconds, Curve curve) {
    alpha_ = alpha;
    // The duration is only written down, and a curve other than easeIn reads as "out".
    events.push_back("fade " + text(alpha) + " " + text(seconds) + (curve == Curve::easeIn ? " in" : " out"));
}

} // namespace korvane
