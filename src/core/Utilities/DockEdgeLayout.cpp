/*
 * Computes a dock panel's rectangles by plain arithmetic, keeping no state of its own. The main
 * path runs through frame(): it picks the collapsed or the expanded size, then places that size
 * either around a floating anchor or against an edge of the visible frame. The hidden position and
 * the window cut down to a size limit are derived from a frame already placed, while the reveal
 * strip can follow one or cover the whole edge. Rows are measured elsewhere and arrive here as
 * metrics.
 */
#include "Utilities/DockEdgeLayout.hpp"

#include "Models/DockConfiguration.hpp"
#include "Platform/Screens.hpp"
#include "Utilities/DockDisplayItems.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace korvane {
namespace {

// Points a hidden panel lies beyond the display's edge, so no antialiased pixel of it shows.
constexpr double hiddenGap = 4;
// Points the label column of a vertical dock adds to the icon size: room for a short name.
constexpr double verticalLabelColumnExtra = 12;

// The metrics of the dock's own items alone: no running extras, and a live-Dock widget at its
// own span rather than one cell per mirrored application.
DockDisplayMetrics pinnedMetrics(const DockConfiguration& config) {
    const auto shown = DockDisplayItems::shownItems(config);
    std::vector<DockDisplayItems::Row> rows;
    rows.reserve(shown.size());
    for (const auto& item : shown) {
        rows.emplace_back(DockDisplayItems::Row::Kind::pinned(item), std::nullopt);
    }
    return DockDisplayItems::metrics(rows, config.style, config.effectiveOrientation());
}

} // namespace

std::string_view Orientation::displayName() const {
    return *this == horizontal ? "Horizontal" : "Vertical";
}

std::string_view DockEdge::displayName() const {
    switch (Value(*this)) {
    case top:
        return "Top";
    case left:
        return "Left";
    case bottom:
        return "Bottom";
    case right:
        return "Right";
    }
    return {};
}

Orientation DockEdge::orientation() const {
    return *this == top || *this == bottom ? Orientation::horizontal : Orientation::vertical;
}

DockEdge DockEdge::nearest(Point point, const Rect& rect) {
    // The order of the entries decides ties, because the strict comparison below keeps the earlier
    // one: the centre of a square gives left. Distances are signed, so for a rectangle 100 wide
    // and 50 high at the origin, the point (120, 25) scores -20 for right and wins there.
    const std::pair<DockEdge, double> candidates[] = {
        {left, point.x - rect.minX()},
        {right, rect.maxX() - point.x},
        {bottom, point.y - rect.minY()},
        {top, rect.maxY() - point.y},
    };
    auto best = candidates[0];
    for (const auto& candidate : candidates) {
        if (candidate.second < best.second) {
            best = candidate;
        }
    }
    return best.first;
}

Size DockEdgeLayout::panelSize(const DockConfiguration& config,
                               const std::optional<DockDisplayMetrics>& metrics) {
    const DockDisplayMetrics m = metrics ? *metrics : pinnedMetrics(config);
    const DockStyle& style = config.style;
    // Five icons of 48 points with spacing 6 and padding 10 give 240 + 4 * 6 + 2 * 10 = 284.
    const double mainLength =
        m.contentLength + m.gapCount * style.resolvedIconSpacing() + 2 * style.chromeHorizontalPadding();
    // A widget draws its own text, so the label band is left out as soon as the dock holds one.
    const bool labelBand = style.showsLabelRow() && !m.containsWidgets;
    const double across = style.chromeThickness() + style.magnificationOverflow();
    if (config.effectiveOrientation().isHorizontal()) {
        const double labels = labelBand ? style.labelRowSpacing() + style.labelRowHeight() : 0;
        return {std::min(mainLength, maxHorizontalWidth), labels + across};
    }
    // In a vertical dock the labels widen the panel instead of heightening it, so the band is a
    // column based on the icon size: 48-point icons get 60 points plus the label spacing.
    const double labels =
        labelBand ? style.labelRowSpacing() + style.resolvedIconSize() + verticalLabelColumnExtra : 0;
    return {labels + across, mainLength};
}

Size DockEdgeLayout::collapsedSize(const DockConfiguration& config) {
    const double side = config.style.chromeThickness();
    return {side, side};
}

// Rectangles are placed by their lower-left corner, so top and right also subtract the panel's own
// size. With the visible frame's top at 875 and a panel 80 high, a top dock starts at y = 875 - 80
// - 8 = 787.
Rect DockEdgeLayout::edgePinnedFrame(DockEdge edge, Size size, const Rect& visibleFrame) {
    const Rect& v = visibleFrame;
    const double w = size.width;
    const double h = size.height;
    switch (edge) {
    case DockEdge::top:
        return {v.midX() - w / 2, v.maxY() - h - edgeMargin, w, h};
    case DockEdge::bottom:
        return {v.midX() - w / 2, v.minY() + edgeMargin, w, h};
    case DockEdge::left:
        return {v.minX() + edgeMargin, v.midY() - h / 2, w, h};
    case DockEdge::right:
        return {v.maxX() - w - edgeMargin, v.midY() - h / 2, w, h};
    }
    return {};
}

// The anchor marks the panel's centre, so half the size is taken off to reach the corner. Clamping
// afterwards keeps a panel anchored near a border inside the visible frame.
Rect DockEdgeLayout::floatingFrame(const NormalizedPoint& anchor, Size size, const Rect& visibleFrame) {
    const Point centre = anchor.point(visibleFrame);
    return clamp({centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height},
                 visibleFrame);
}

// On each axis the origin is raised to the minimum, then capped at the last position that still
// fits. In bounds 0 to 1000, a width of 200 at x = 950 moves to 800, and at x = -50 to 0. For a
// width of 1200 that last position would be -200, so the inner maximum lifts it to the bounds'
// minimum.
Rect DockEdgeLayout::clamp(const Rect& rect, const Rect& bounds) {
    const double x =
        std::min(std::max(bounds.minX(), bounds.maxX() - rect.width()), std::max(rect.minX(), bounds.minX()));
    const double y = std::min(std::max(bounds.minY(), bounds.maxY() - rect.height()),
                              std::max(rect.minY(), bounds.minY()));
    return {x, y, rect.width(), rect.height()};
}

Rect DockEdgeLayout::windowFrame(const Rect& frame, double maxSide, const Rect& bounds) {
    // Handles one axis; a side within the limit passes through untouched, without rounding. With a
    // limit of 1000 and bounds 0 to 1400, a side from -500 to 2500 has its visible part from 0 to
    // 1400, whose middle is 700, so the window runs from 200 to 1200.
    const auto cut = [maxSide](double origin, double length, double boundsMin, double boundsMax) {
        if (length <= maxSide) {
            return std::pair(origin, length);
        }
        const double from = std::max(origin, boundsMin);
        const double to = std::min(origin + length, boundsMax);
        // When the side misses the bounds, from is not below to, and their average would lie
        // outside the frame's visible part, so the frame's own middle is used.
        const double middle = from < to ? (from + to) / 2 : origin + length / 2;
        // Whole units, so a frame of whole pixels stays one.
        return std::pair(std::floor(middle - maxSide / 2), maxSide);
    };
    const auto [x, width] = cut(frame.minX(), frame.width(), bounds.minX(), bounds.maxX());
    const auto [y, height] = cut(frame.minY(), frame.height(), bounds.minY(), bounds.maxY());
    return {x, y, width, height};
}

Rect DockEdgeLayout::frame(const DockConfiguration& config, const Screen& screen,
                           const std::optional<DockDisplayMetrics>& metrics, bool collapsed) {
    const Rect& visible = screen.visibleFrame;
    // Metrics play no part when collapsed, but the smaller size goes through the same placement,
    // so the button stays centred on the same edge or anchor unless clamping shifts it.
    const Size size = collapsed ? collapsedSize(config) : panelSize(config, metrics);
    if (config.isFloating) {
        return floatingFrame(config.floatingAnchor.value_or(NormalizedPoint::center()), size, visible);
    }
    return edgePinnedFrame(config.dockEdge, size, visible);
}

// Only the coordinate across the edge changes, so sliding between the two frames moves the panel
// straight in or out. A bottom dock 80 high on a display starting at y = 0 hides at y = -84, its
// upper side 4 points below the display.
Rect DockEdgeLayout::hiddenFrame(const Rect& restFrame, DockEdge edge, const Rect& screenFrame) {
    const Rect& r = restFrame;
    const Rect& s = screenFrame;
    switch (edge) {
    case DockEdge::top:
        return {r.minX(), s.maxY() + hiddenGap, r.width(), r.height()};
    case DockEdge::bottom:
        return {r.minX(), s.minY() - r.height() - hiddenGap, r.width(), r.height()};
    case DockEdge::left:
        return {s.minX() - r.width() - hiddenGap, r.minY(), r.width(), r.height()};
    case DockEdge::right:
        return {s.maxX() + hiddenGap, r.minY(), r.width(), r.height()};
    }
    return {};
}

// The strip takes its position across the edge from the visible frame and only its extent along
// the edge from the rest frame. It therefore also covers the margin a resting panel leaves free:
// with the default depth of 20 and a margin of 8, it reaches 12 points into the panel's place.
Rect DockEdgeLayout::revealZone(DockEdge edge, const Rect& visibleFrame, double depth,
                                const std::optional<Rect>& restFrame) {
    const Rect& v = visibleFrame;
    const Rect& span = restFrame ? *restFrame : visibleFrame;
    switch (edge) {
    case DockEdge::top:
        return {span.minX(), v.maxY() - depth, span.width(), depth};
    case DockEdge::bottom:
        return {span.minX(), v.minY(), span.width(), depth};
    case DockEdge::left:
        return {v.minX(), span.minY(), depth, span.height()};
    case DockEdge::right:
        return {v.maxX() - depth, span.minY(), depth, span.height()};
    }
    return {};
}

// Stores the centre because floatingFrame() centres the panel on the anchor; a panel that later
// changes size then grows or shrinks evenly around it, unless clamping moves it.
NormalizedPoint DockEdgeLayout::anchor(const Rect& frame, const Rect& bounds) {
    return NormalizedPoint(frame.center(), bounds);
}

DockDisplayMetrics DockEdgeLayout::metrics(const DockConfiguration& config,
                                           const std::vector<Url>& systemDockApps,
                                           const std::vector<Url>& runningApps) {
    return DockDisplayItems::metrics(config, systemDockApps, runningApps);
}

} // namespace korvane
