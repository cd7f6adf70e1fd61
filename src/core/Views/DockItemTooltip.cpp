#include "Views/DockItemTooltip.hpp"

namespace korvane {
namespace {

// Points the tooltip is moved off the icon: across a horizontal dock a little, beside a vertical
// dock more, so it clears the magnified icon.
constexpr double acrossHorizontalDock = 10;
constexpr double besideVerticalDock = 18;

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
    switch (overlayAlignment(edge)) {
    case Alignment::top:
        y = iconFrame.minY();
        break;
    case Alignment::bottom:
        y = iconFrame.maxY() - h;
        break;
    case Alignment::leading:
        x = iconFrame.minX();
        break;
    case Alignment::trailing:
        x = iconFrame.maxX() - w;
        break;
    }
    const Size move = offset(edge);
    return {x + move.width, y + move.height, w, h};
}

} // namespace korvane
