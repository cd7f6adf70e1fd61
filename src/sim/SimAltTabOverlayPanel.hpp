#pragma once

#include "Views/WindowPreview/AltTabOverlayPanel.hpp"

#include <memory>
#include <vector>

namespace korvane {

// A switcher panel that only records: its frame, whether it is shown, whether it holds the
// keyboard, and how it was ordered in.
class SimAltTabOverlayPanel : public AltTabOverlayPanel {
public:
    SimAltTabOverlayPanel(const Rect& frame, std::shared_ptr<AltTabOverlayView> view)
        : frame(frame), view_(std::move(view)) {}

    void makeKeyAndOrderFront() override;
    void orderFrontRegardless() override { visible = true; }
    void orderOut() override;
    void close() override;
    bool isVisible() const override { return visible; }
    std::shared_ptr<AltTabOverlayView> rootView() const override { return view_; }

    // ---- for tests ----
    Rect frame;
    bool visible = false;
    bool holdsKeyboard = false;
    bool closed = false;

private:
    std::shared_ptr<AltTabOverlayView> view_;
};

class SimAltTabOverlayPanelFactory : public AltTabOverlayPanelFactory {
public:
    std::shared_ptr<AltTabOverlayPanel> makePanel(const Rect& frame,
                                                  std::shared_ptr<AltTabOverlayView> view) override;

    // Every panel made, oldest first.
    std::vector<std::shared_ptr<SimAltTabOverlayPanel>> panels;
};

} // namespace korvane
