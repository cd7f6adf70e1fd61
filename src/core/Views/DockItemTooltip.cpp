#include "Views/DockItemTooltip.hpp"

#include <algorithm>

namespace korvane {
namespace {

// Points the tooltip is moved off the icon: across a horizontal dock a little, beside a vertical
// dock more, so it clears the magnified icon.
constexpr double acrossHorizontalDock = 10;
constexpr double besideVerticalDock = 18;
// Points between a button and a tooltip placed beside it: apart, yet read as the button's.
constexpr double besideGap = 6;

// `frame` moved along each axis on which it crosses `bounds` so that it lies just inside; one
// larger than `bounds` keeps its leading or top edge on screen, where its text begins.
Rect keptInside(const Rect& frame, const Rect& bounds) {
    const auto axis = [](double origin, double length, double min, double max) {
        return std::max(min, std::min(origin, max - length));
    };
    return {axis(frame.minX(), frame.width(), bounds.minX(), bounds.maxX()),
            axis(frame.minY(), frame.height(), bounds.minY(), bounds.maxY()), frame.width(), frame.height()};
}

} // namespace

DockItemTooltip::Alignment DockItemTooltip::overlayAlignment(DockEdge edge) {
    switch (edge) {
    case DockEdge::top:
        return Alignment::bottom;
    case DockEdge::left:
        return Alignment::trailing;
    case DockEdge::bottom:
        return Alignment::top;
    case DockEdge::right:
        return Alignment::leading;
    }
    return Alignment::top;
}

Size DockItemTooltip::offset(DockEdge edge) {
    switch (edge) {
    case DockEdge::top:
        return {0, acrossHorizontalDock};
    case DockEdge::left:
        return {besideVerticalDock, 0};
    case DockEdge::bottom:
        return {0, -acrossHorizontalDock};
    case DockEdge::right:
        return {-besideVerticalDock, 0};
    }
    return {};
}

Rect DockItemTooltip::frame(const Rect& iconFrame, Size tooltipSize, DockEdge edge) {
    const double w = tooltipSize.width;
    const double h = tooltipSize.height;
    double x = iconFrame.midX() - w / 2;
    double y = iconFrame.midY() - h / 2;
    // Attached from outside, so the name never hides the icon it names: a tooltip longer than the
    // icon laid over it would cover it whole beside a dock at the screen's side.
    switch (overlayAlignment(edge)) {
    case Alignment::top:
        y = iconFrame.minY() - h;
        break;
    case Alignment::bottom:
        y = iconFrame.maxY();
        break;
    case Alignment::leading:
        x = iconFrame.minX() - w;
        break;
    case Alignment::trailing:
        x = iconFrame.maxX();
        break;
    }
    const Size move = offset(edge);
    return {x + move.width, y + move.height, w, h};
}

Rect DockItemTooltip::frame(const Rect& iconFrame, Size tooltipSize, DockEdge edge,
                            const Rect& visibleFrame) {
    return keptInside(frame(iconFrame, tooltipSize, edge), visibleFrame);
}

Rect DockItemTooltip::frameBeside(const Rect& anchor, Size tooltipSize, DockEdge edge,
                                  const Rect& visibleFrame) {
    const double w = tooltipSize.width;
    const double h = tooltipSize.height;
    double x = anchor.midX() - w / 2;
    double y = anchor.midY() - h / 2;
    switch (edge) {
    case DockEdge::top:
        y = anchor.maxY() + besideGap;
        break;
    case DockEdge::left:
        x = anchor.maxX() + besideGap;
        break;
    case DockEdge::bottom:
        y = anchor.minY() - besideGap - h;
        break;
    case DockEdge::right:
        x = anchor.minX() - besideGap - w;
        break;
    }
    return keptInside({x, y, w, h}, visibleFrame);
}

} // namespace korvane
