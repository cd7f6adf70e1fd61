#pragma once

#include "Foundation/Geometry.hpp"
#include "Platform/Accessibility.hpp"
#include "Platform/Image.hpp"
#include "Utilities/RoundedRectangle.hpp"
#include "Utilities/Spring.hpp"

#include <functional>
#include <optional>
#include <string>

namespace korvane {

// One window or browser tab of the preview popover: a title bar with the application's icon, the
// title and a close button, over the thumbnail area. Rectangles are in the panel's coordinates
// and already include the strip's scroll offset. The popover's view builds one per item, with
// what the pointer over it and clicks on it do.
struct WindowPreviewCard {
    // Hovering eases the ring and the close button in and out over this long.
    static constexpr double hoverDuration = 0.12;

    std::string id;
    // The tab's own element, absent for a whole window: with the identifier, which entry the card
    // stands for, as a tab's identifier holds its index, which tabs closing before it change.
    std::optional<AXUIElement> tabElement;
    Image appIcon;
    // The card's spoken value.
    std::string appName;
    // One line, cut at its end; also the card's spoken label.
    std::string title;
    // Absent: a progress indicator in the thumbnail area.
    std::optional<Image> thumbnail;
    // Accent ring 2 wide and a darker close circle while hovered; a faint 1-wide ring else.
    bool isHovered = false;
    // The system's reduce-motion setting: hovering then changes the card at once.
    bool reduceMotion = false;
    // The pointer entered (true) or left (false) the card.
    std::function<void(bool inside)> onHover;
    // A click on the card outside its close button: brings the window forward.
    std::function<void()> onSelect;
    // A click on its close button: closes the window or tab, the popover stays.
    std::function<void()> onClose;

    Rect frame;
    Rect titleBar;
    Rect iconFrame;
    Rect titleFrame;
    Rect closeButton;
    Rect thumbnailArea;
    // Where the thumbnail is drawn, cut to `thumbnailArea`: filling it with its aspect ratio kept
    // and centred on it, so a window taller than the area loses its top and bottom rows alike, a
    // wider one its two sides.
    Rect thumbnailFrame;
    std::string accessibilityHint;
    std::string closeLabel;

    // The outline the card is cut to, its ring drawn in and its clicks taken over.
    static RoundedRectangle shape();
    // How a change of isHovered eases.
    EaseOut hoverEase() const { return EaseOut{reduceMotion ? 0 : hoverDuration}; }
};

} // namespace korvane
