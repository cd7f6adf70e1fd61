#pragma once

#include "Foundation/Geometry.hpp"
#include "Platform/Image.hpp"
#include "Platform/SymbolName.hpp"

#include <optional>
#include <string>
#include <vector>

namespace korvane {

// Everything the preview popover's widget draws for one frame, decided by
// PreviewPopoverView::layout(). Rectangles are in the panel's own coordinates: origin at its top
// left, y growing downward. Card rectangles already include the strip's scroll offset; the strip
// area clips them.
struct PreviewPopoverLayout {
    enum class Content { cards, empty, loading };

    // The Screen Recording banner above the content.
    struct Banner {
        static constexpr const char* symbolName = namedSymbol("rectangle.inset.filled.badge.record");
        Rect frame;
        Rect symbolFrame;
        std::string message;
        // As wide as the row leaves it and as high as its wrapped lines: never cut vertically.
        Rect messageFrame;
        std::string buttonTitle;
        Rect buttonFrame;
        // Relaunching is the stronger action; opening the settings is a plain bordered button.
        bool isButtonProminent = false;
    };

    struct Card {
        std::string id;
        // One line, cut at its end.
        std::string title;
        Rect frame;
        Rect titleBar;
        Rect iconFrame;
        Rect titleFrame;
        Rect closeButton;
        Rect thumbnailArea;
        // Absent: a progress indicator in the thumbnail area.
        std::optional<Image> thumbnail;
        // Where the thumbnail is drawn, cut to `thumbnailArea`: filling it with its aspect ratio
        // kept and centred on it, so a window taller than the area loses its top and bottom rows
        // alike, a wider one its two sides.
        Rect thumbnailFrame;
        // Accent ring 2 wide and a darker close circle while hovered; a faint 1-wide ring else.
        bool isHovered = false;
        std::string accessibilityLabel;
        std::string accessibilityValue;
        std::string accessibilityHint;
        std::string closeLabel;
    };

    Size size;
    std::optional<Banner> banner;
    Content content = Content::loading;
    // Where the cards, or the empty or loading state, are drawn.
    Rect contentArea;
    std::vector<Card> cards;
    // The empty state: the application icon over a line of text, centred in a 200 × 90 area.
    Rect stateFrame;
    Image appIcon;
    std::string emptyText;
    std::string emptyAccessibilityLabel;
};

} // namespace korvane
