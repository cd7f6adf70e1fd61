#include "SimAltTabOverlayPanel.hpp"

#include "Views/WindowPreview/AltTabOverlayView.hpp"

namespace korvane {

void SimAltTabOverlayPanel::makeKeyAndOrderFront() {
    visible = true;
    holdsKeyboard = true;
    // A shown view loads its list, as the host's does when it comes on screen.
    view_->appear();
}

void SimAltTabOverlayPanel::orderOut() {
    visible = false;
    holdsKeyboard = false;
}

void SimAltTabOverlayPanel::close() {
    orderOut();
    closed = true;
}

std::shared_ptr<AltTabOverlayPanel>
SimAltTabOverlayPanelFactory::makePanel(const Rect& frame, std::shared_ptr<AltTabOverlayView> view) {
    auto panel = std::make_shared<SimAltTabOverlayPanel>(frame, std::move(view));
    panels.push_back(panel);
    return panel;
}

} // namespace korvane
