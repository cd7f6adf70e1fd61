#pragma once

#include "Foundation/Geometry.hpp"
#include "Models/DockItem.hpp"
#include "Platform/Screens.hpp"
#include "Services/WindowEnumerator.hpp"
#include "Utilities/DockEdgeLayout.hpp"

#include <cstddef>
#include <optional>

namespace korvane {

// The geometry of a window-preview popover: card and panel sizes, shared by the presenter that
// sizes the panel and the view that draws into it. Lengths are points.
struct DockPreviewMetrics {
    // The direction in which cards follow each other.
    enum class StripAxis { horizontal, vertical };

    static constexpr double cardWidth = 220;
    static constexpr double titleBarHeight = 28;
    static constexpr double thumbnailHeight = 132;
    static constexpr double cardHeight = titleBarHeight + thumbnailHeight;
    static constexpr double cardSpacing = 10;
    static constexpr double panelPadding = 12;
    // More cards than this scroll instead of growing the panel past the screen.
    static constexpr int maxVisibleCards = 6;
    static constexpr double panelCornerRadius = 20;
    static constexpr double cardCornerRadius = 8;
    // The Screen Recording banner above the strip.
    static constexpr double permissionBannerHeight = 34;
    // A horizontal strip never grows wider than this, whatever the count.
    static constexpr double maxPanelWidth = 940;

    // Vertical beside a left or right dock, horizontal beside a top or bottom one.
    static StripAxis stripAxis(DockEdge edge);
    // The panel for `windowCount` cards (callers pass at least 1; more than six size as six).
    static Size panelSize(int windowCount, StripAxis axis, bool showsPermissionBanner);
};

// Where the preview panel goes: beside an extra dock's item or beside a system-Dock icon, kept on
// the screen along the dock. Results are panel origins in the global space (bottom-left origin).
class DockPreviewLayout {
public:
    // The side of the screen the system Dock is taken to sit on.
    enum class SystemDockPosition { bottom, left, right };

    // The panel's gap from the icon.
    static constexpr double defaultBuffer = 12;

    explicit DockPreviewLayout(const Screens& screens) : screens_(screens) {}

    // Beyond `anchorRect` (global, bottom-left origin) on the dock's inner side.
    Point originForDorezOroz(const Rect& anchorRect, Size panelSize, DockEdge edge,
                             double buffer = defaultBuffer) const;
    // Beside a system-Dock icon whose rectangle is in Accessibility space (top-left origin).
    Point originForSystemDock(const Rect& iconRect, Size panelSize, SystemDockPosition position,
                              double buffer = defaultBuffer) const;
    // A Dock whose icon lies within 80 points of a side of its screen is on that side.
    SystemDockPosition detectSystemDockPosition(const Rect& iconRect) const;

private:
    std::optional<Screen> screenContaining(Point point) const;
    Point axPointToNS(Point point) const;

    const Screens& screens_;
};

// How many cards an item's popover will need, read before its panel is first shown.
class DockPreviewWindowLoader {
public:
    DockPreviewWindowLoader() = delete;

    // An application's preview entries (its windows, and one per tab of a browser window with at
    // least two tabs), read from `windows` and answered through `completion`; 0 at once for every
    // other kind of item, which has no windows to read.
    static void windowCount(const DockItem& item, WindowEnumerator& windows,
                            WindowEnumerator::Completion<std::size_t> completion);
};

} // namespace korvane
