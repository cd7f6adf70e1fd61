#pragma once

#include "Views/WindowPreview/PreviewPanelWindow.hpp"

#include <memory>
#include <string>
#include <vector>

namespace korvane {

// The preview panel's window in memory: keeps what it was told and lists the calls in `events`
// ("content 474x184", "frame 10,20 474x184", "front", "out", "alpha 0", "fade 1 0.13 out").
// A fade ends at once: alpha() answers its target.
class SimPreviewPanelWindow : public PreviewPanelWindow {
public:
    void setContent(std::shared_ptr<PreviewPopoverView> content, Size size) override;
    void setFrame(const Rect& frame, bool display) override;
    Rect frame() const override { return frame_; }
    bool isVisible() const override { return visible_; }
    void orderFrontRegardless() override;
    void orderOut() override;
    void setAlpha(double alpha) override;
    void animateAlpha(double alpha, double seconds, Curve curve) override;

    const std::shared_ptr<PreviewPopoverView>& content() const { return content_; }
    Size contentSize() const { return contentSize_; }
    double alpha() const { return alpha_; }

    std::vector<std::string> events;

private:
    std::shared_ptr<PreviewPopoverView> content_;
    Size contentSize_;
    Rect frame_;
    bool visible_ = false;
    double alpha_ = 1;
};

} // namespace korvane
