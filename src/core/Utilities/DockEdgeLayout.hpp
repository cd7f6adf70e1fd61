#pragma once

#include "Foundation/Geometry.hpp"
#include "Foundation/Json.hpp"
#include "Foundation/RawEnum.hpp"
#include "Foundation/Url.hpp"
#include "Models/NormalizedPoint.hpp"
#include "Utilities/DockDisplayMetrics.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace korvane {

// The axis a dock lays its items along; `DockConfiguration::Orientation`, declared here because
// every edge answers with one.
struct OrientationCases {
    enum Value { horizontal, vertical };
};
class Orientation : public RawEnum<Orientation, OrientationCases> {
public:
    using RawEnum::RawEnum;
    static constexpr RawValueTable<Value, 2> rawValues{{
        {horizontal, "horizontal"},
        {vertical, "vertical"},
    }};
    std::string_view displayName() const;
    bool isHorizontal() const { return *this == horizontal; }
};

// The screen edge a dock sits on. Its raw values are also the words the system Dock stores for
// its own position, so one reader serves both.
struct DockEdgeCases {
    enum Value { top, left, bottom, right };
};
class DockEdge : public RawEnum<DockEdge, DockEdgeCases> {
public:
    using RawEnum::RawEnum;
    static constexpr RawValueTable<Value, 4> rawValues{{
        {top, "top"},
        {left, "left"},
        {bottom, "bottom"},
        {right, "right"},
    }};
    std::string_view displayName() const;
    Orientation orientation() const;

    // The edge of `rect` nearest to `point`, by signed distance (a point outside lies nearest to the
    // edge it has passed); ties go to left, then right, bottom and top.
    static DockEdge nearest(Point point, const Rect& rect);
};

class DockConfiguration;
struct Screen;

// Where a dock's panel goes: its size from the rows and the style, its frame against an edge or at
// a floating anchor, and where an auto-hiding panel hides and what reveals it. All rectangles are
// in the global space with a bottom-left origin.
class DockEdgeLayout {
public:
    DockEdgeLayout() = delete;

    // Points: wider than this a horizontal dock would cross most displays; vertical docks are
    // limited by their items alone.
    static constexpr double maxHorizontalWidth = 1400;
    // Points between an edge-pinned panel and its edge, so it does not touch the system's own bars.
    static constexpr double edgeMargin = 8;

    // The expanded panel. Without metrics only the dock's own items count, each widget at its own
    // span.
    static Size panelSize(const DockConfiguration& config, const std::optional<DockDisplayMetrics>& metrics);
    // The collapsed button: a square as thick as the bar.
    static Size collapsedSize(const DockConfiguration& config);
    // Centred along `edge` of the visible frame; not clamped, so a panel larger than the visible
    // frame reaches past it.
    static Rect edgePinnedFrame(DockEdge edge, Size size, const Rect& visibleFrame);
    static Rect floatingFrame(const NormalizedPoint& anchor, Size size, const Rect& visibleFrame);
    // Moved just far enough to lie inside `bounds`; one larger than `bounds` starts at its minimum.
    static Rect clamp(const Rect& rect, const Rect& bounds);
    // The window for `frame` where the window system bounds a window's sides to `maxSide`: a side
    // longer than that is cut to `maxSide` about the middle of the part of the frame that lies in
    // `bounds` (the visible frame of its display), or about the frame's own middle when none does,
    // moved by whole units. An edge-pinned dock longer than a window can be keeps its middle where
    // its edge centres it; a floating one, which lies mostly beyond its display, gets a window over
    // the display all the same, never one far away (where X could not even place it).
    static Rect windowFrame(const Rect& frame, double maxSide, const Rect& bounds);
    static Rect frame(const DockConfiguration& config, const Screen& screen,
                      const std::optional<DockDisplayMetrics>& metrics, bool collapsed = false);
    // Just past the display's edge (not the visible frame's), so the panel is wholly off screen.
    static Rect hiddenFrame(const Rect& restFrame, DockEdge edge, const Rect& screenFrame);
    // The strip along the edge whose touch reveals a hidden panel; it spans the rest frame when
    // one is given, else the whole edge. 20 points by default: easy to hit by pushing the pointer
    // against the edge, too thin to catch a pointer working in the windows beside it.
    static Rect revealZone(DockEdge edge, const Rect& visibleFrame, double depth = 20,
                           const std::optional<Rect>& restFrame = std::nullopt);
    // Where a floating panel's centre lies in `bounds`, the form a floating dock stores.
    static NormalizedPoint anchor(const Rect& frame, const Rect& bounds);
    // The metrics of the rows the dock shows, its mirrored and running applications included.
    static DockDisplayMetrics metrics(const DockConfiguration& config, const std::vector<Url>& systemDockApps,
                                      const std::vector<Url>& runningApps);
};

} // namespace korvane
