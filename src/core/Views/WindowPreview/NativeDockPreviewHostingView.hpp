#pragma once

#include "Foundation/Geometry.hpp"

#include <memory>

namespace korvane {

class PreviewPopoverView;

// What the preview panel hosts: the popover it draws, laid out in a frame at the panel's origin.
// The panel's window acts on the first click, so a press on a card is never only a focus click.
struct NativeDockPreviewHostingView {
    std::shared_ptr<PreviewPopoverView> rootView;
    Rect frame;
};

} // namespace korvane
