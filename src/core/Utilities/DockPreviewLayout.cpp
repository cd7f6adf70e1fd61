/*
 * Sizes the window-preview panel and works out where its origin goes. A card count and strip axis
 * give the panel size, which then feeds one of two origin methods, for an extra dock or for the
 * system Dock. Both look up the screen under the icon's center, hold the panel within that screen
 * along the dock and set it off by the buffer across it. For the system Dock,
 * detectSystemDockPosition yields the side that its origin method takes.
 */
#include "Utilities/DockPreviewLayout.hpp"

#include "Utilities/WindowFrameCoordinates.hpp"

#include <algorithm>
#include <utility>

namespace korvane {
namespace {

// The smaller of value and max, then the larger of that and min: min wins when max is below it,
// so a panel larger than its screen starts at the screen's near edge.
double clamp(double value, double min, double max) {
    return std::max(std::min(value, max), min);
}

// A card's length along the strip, and across it.
double primaryLength(DockPreviewMetrics::StripAxis axis) {
    return axis == DockPreviewMetrics::StripAxis::horizontal ? DockPreviewMetrics::cardWidth
                                                             : DockPreviewMetrics::cardHeight;
}

double secondaryLength(DockPreviewMetrics::StripAxis axis) {
    return axis == DockPreviewMetrics::StripAxis::horizontal ? DockPreviewMetrics::cardHeight
                                                             : DockPreviewMetrics::cardWidth;
}

// A system-Dock icon this close to a side of its screen means the Dock sits on that side.
constexpr double systemDockSideMargin = 80;

} // namespace

DockPreviewMetrics::StripAxis DockPreviewMetrics::stripAxis(DockEdge edge) {
    return edge.orientation() == Orientation::vertical ? StripAxis::vertical : StripAxis::horizontal;
}

Size DockPreviewMetrics::panelSize(int windowCount, StripAxis axis, bool showsPermissionBanner) {
    const int n = std::min(windowCount, maxVisibleCards);
    // n cards have n - 1 gaps between them, plus padding at both ends: two horizontal cards give
    // 440 + 10 + 24 = 474.
    const double strip = n * primaryLength(axis) + (n - 1) * cardSpacing + 2 * panelPadding;
    const double across = secondaryLength(axis) + 2 * panelPadding;
    Size size = axis == StripAxis::horizontal ? Size{strip, across} : Size{across, strip};
    // The banner lies above the strip, so it adds height on either axis.
    if (showsPermissionBanner) {
        size.height += permissionBannerHeight;
    }
    // Four horizontal cards need 934 and fit; five would need 1164 and are cut to 940. The height
    // of a vertical strip has no such cap.
    size.width = std::min(size.width, maxPanelWidth);
    return size;
}

// The first screen holding the point wins. A point on no screen falls back to the main screen, so
// the result is empty only when there is none.
std::optional<Screen> DockPreviewLayout::screenContaining(Point point) const {
    for (const Screen& screen : screens_.screens()) {
        if (screen.globalFrame().contains(point)) {
            return screen;
        }
    }
    return screens_.mainScreen();
}

// Accessibility measures y down from the top of the primary display, so only y is flipped: with a
// height of 900, y 880 becomes 20.
Point DockPreviewLayout::axPointToNS(Point point) const {
    return {point.x, WindowFrameCoordinates::primaryDisplayHeight(screens_) - point.y};
}

Point DockPreviewLayout::originForDorezOroz(const Rect& anchorRect, Size panelSize, DockEdge edge,
                                            double buffer) const {
    const double w = panelSize.width;
    const double h = panelSize.height;
    const auto screen = screenContaining(anchorRect.center());
    if (!screen) {
        return {anchorRect.midX() - w / 2, anchorRect.maxY() + buffer};
    }
    const Rect& f = screen->frame;
    // Centered on the anchor, then pushed back on screen: a 474-wide panel at midX 1400 on a
    // screen from 0 to 1440 would start at 1163, and starts at 966 instead.
    const double alongX = clamp(anchorRect.midX() - w / 2, f.minX(), f.maxX() - w);
    const double alongY = clamp(anchorRect.midY() - h / 2, f.minY(), f.maxY() - h);
    switch (static_cast<DockEdge::Value>(edge)) {
    case DockEdge::bottom:
        return {alongX, anchorRect.maxY() + buffer};
    case DockEdge::top:
        // The origin is the panel's bottom-left corner, so going below or left of the anchor also
        // subtracts the panel's own size.
        return {alongX, anchorRect.minY() - h - buffer};
    case DockEdge::left:
        return {anchorRect.maxX() + buffer, alongY};
    case DockEdge::right:
        return {anchorRect.minX() - w - buffer, alongY};
    }
    return {alongX, anchorRect.maxY() + buffer};
}

Point DockPreviewLayout::originForSystemDock(const Rect& iconRect, Size panelSize,
                                             SystemDockPosition position, double buffer) const {
    const double w = panelSize.width;
    const double h = panelSize.height;
    const auto screen = screenContaining(axPointToNS(iconRect.center()));
    if (!screen) {
        return {iconRect.midX() - w / 2, 0};
    }
    const Rect& f = screen->frame;
    const double screenHeight = f.height();
    const double alongY = clamp((screenHeight - iconRect.midY()) - h / 2, f.minY(), f.maxY() - h);
    switch (position) {
    case SystemDockPosition::bottom:
        return {clamp(iconRect.midX() - w / 2, f.minX(), f.maxX() - w),
                (screenHeight - iconRect.maxY()) + iconRect.height() + buffer};
    case SystemDockPosition::left:
        return {iconRect.maxX() + buffer, alongY};
    case SystemDockPosition::right:
        return {iconRect.minX() - w - buffer, alongY};
    }
    return {iconRect.midX() - w / 2, 0};
}

DockPreviewLayout::SystemDockPosition
DockPreviewLayout::detectSystemDockPosition(const Rect& iconRect) const {
    const auto screen = screenContaining(axPointToNS(iconRect.center()));
    if (!screen) {
        return SystemDockPosition::bottom;
    }
    // x is the same in both spaces and needs no flip. Left is tested first, so it wins should an
    // icon meet both margins.
    if (iconRect.minX() < screen->frame.minX() + systemDockSideMargin) {
        return SystemDockPosition::left;
    }
    if (iconRect.maxX() > screen->frame.maxX() - systemDockSideMargin) {
        return SystemDockPosition::right;
    }
    return SystemDockPosition::bottom;
}

void DockPreviewWindowLoader::windowCount(const DockItem& item, WindowEnumerator& windows,
                                          WindowEnumerator::Completion<std::size_t> completion) {
    // Must come before target() is dereferenced below, which has no check of its own.
    if (item.kind.tag() != DockItem::Kind::Tag::app) {
        completion(0);
        return;
    }
    windows.previewWindowCount(*item.kind.target(), std::move(completion));
}

} // namespace korvane
