#pragma once

#include "Foundation/Color.hpp"
#include "Foundation/Geometry.hpp"
#include "Utilities/DockEdgeLayout.hpp"

#include <string>

namespace korvane {

// The dark capsule with an item's name shown beside a hovered icon, on the side facing away from
// the dock's screen edge. View coordinates: y grows downward.
class DockItemTooltip {
public:
    // The edge of the icon's frame that the tooltip is attached to, from outside: the tooltip's
    // opposite edge lies on it, centred along the other axis.
    enum class Alignment { top, bottom, leading, trailing };

    // The look: one line of text, never wrapped or truncated, on a capsule with continuous corners.
    static constexpr double fontSize = 11; // medium weight
    static constexpr Color textColor{1, 1, 1, 0.96};
    static constexpr double horizontalPadding = 10;
    static constexpr double verticalPadding = 4;
    static constexpr Color capsuleColor{0, 0, 0, 0.78};
    static constexpr Color shadowColor{0, 0, 0, 0.22};
    static constexpr double shadowRadius = 6;
    static constexpr Size shadowOffset{0, 2};

    explicit DockItemTooltip(std::string text) : text(std::move(text)) {}

    // Shown verbatim; hidden from accessibility, since the icon already carries the name.
    std::string text;

    static Alignment overlayAlignment(DockEdge edge);
    // The move applied after attaching, away from the screen edge.
    static Size offset(DockEdge edge);
    // The tooltip's frame for an icon frame and the tooltip's own size: attached, then moved.
    static Rect frame(const Rect& iconFrame, Size tooltipSize, DockEdge edge);
    // The same frame, moved just inside `visibleFrame` along each axis on which it would cross it:
    // a long name beside a dock at the screen's side would otherwise run off the screen.
    static Rect frame(const Rect& iconFrame, Size tooltipSize, DockEdge edge, const Rect& visibleFrame);
    // A frame wholly beside `anchor`, on its side away from the screen edge and centred on it along
    // the other axis, kept inside `visibleFrame` as above: for a button, which does not magnify, so
    // its tooltip lies closer than an icon's.
    static Rect frameBeside(const Rect& anchor, Size tooltipSize, DockEdge edge, const Rect& visibleFrame);
};

} // namespace korvane
