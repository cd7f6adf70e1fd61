#pragma once

#include "Foundation/Geometry.hpp"
#include "Platform/Image.hpp"
#include "Views/WindowPreview/PreviewPermissionBanner.hpp"
#include "Views/WindowPreview/WindowPreviewCard.hpp"

#include <optional>
#include <string>
#include <vector>

namespace korvane {

// Everything the preview popover's widget draws for one frame, decided by
// PreviewPopoverView::layout(). Rectangles are in the panel's own coordinates: origin at its top
// left, y growing downward. The strip area clips the cards.
struct PreviewPopoverLayout {
    enum class Content { cards, empty, loading };

    Size size;
    std::optional<PreviewPermissionBanner> banner;
    Content content = Content::loading;
    // Where the cards, or the empty or loading state, are drawn.
    Rect contentArea;
    std::vector<WindowPreviewCard> cards;
    // The empty state: the application icon over a line of text, centred in a 200 × 90 area.
    Rect stateFrame;
    Image appIcon;
    std::string emptyText;
    std::string emptyAccessibilityLabel;
};

} // namespace korvane
