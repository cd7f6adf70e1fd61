#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/Color.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/Geometry.hpp"
#include "Foundation/Scheduler.hpp"
#include "Models/DockItem.hpp"
#include "Models/DockStyle.hpp"
#include "Platform/Image.hpp"
#include "Platform/Workspace.hpp"
#include "Utilities/DockEdgeLayout.hpp"
#include "Utilities/Spring.hpp"
#include "Views/DockLaunchBounce.hpp"
#include "Views/HoverTooltipTimer.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The count badge: a red capsule with the count in white.
struct BadgeView {
    BadgeView() = delete;
    static constexpr double minimumSide = 14;
    static constexpr double fontSize = 8; // bold
    static constexpr double horizontalPadding = 3;
    static constexpr double borderWidth = 1;
    static constexpr Color fillColor{1, 0, 0, 1};
    static constexpr Color borderColor{1, 1, 1, 0.95};
    static constexpr Color textColor{1, 1, 1, 1};
    // The count in decimal below 100, "99+" from 100 on.
    static std::string text(std::int64_t count);
};

// The stack badge: the number of the stack's items on a capsule of the palette's accent colour.
struct FolderBadge {
    FolderBadge() = delete;
    static constexpr double minimumSide = BadgeView::minimumSide;
    static constexpr double fontSize = BadgeView::fontSize; // bold
    static constexpr double horizontalPadding = BadgeView::horizontalPadding;
    static constexpr Color textColor{1, 1, 1, 1};
    // Never a plus sign: a stack of 150 shows 99.
    static std::string text(std::size_t count);
};

// One item of a dock row: an application, a file or folder, a link or a stack. It decides the
// icon's magnification and bounce, the badges, the running dot, the hover tooltip and what a
// click does; a widget draws what it decided. Its state lives in a `State` that the dock bar keeps
// under the row's identifier, so a new cell for the same row carries on where the last one was.
class DockItemView {
public:
    enum class Alignment { top, center, bottom };
    // A point of the icon as fractions of its size (view coordinates, y downward).
    struct UnitPoint {
        double x;
        double y;
        bool operator==(const UnitPoint&) const = default;
    };
    // How the tooltip's last change is animated.
    enum class TooltipTransition { none, spring, easeOut };

    struct State {
        bool isHovered = false;
        bool isBouncing = false;
        // When the hover tooltip shows, and how its last change is animated.
        HoverTooltipTimer tooltip;
        TooltipTransition tooltipTransition = TooltipTransition::none;
        // The magnification moves from `scaleFrom` toward `scaleTo` from `scaleChangedAt` on.
        double scaleFrom = 1;
        double scaleTo = 1;
        Date scaleChangedAt;
        bool scaleAnimated = false;
        // Empty until the icon has been resolved, after the cell first appeared.
        Image resolvedIcon;
        Cancellable iconTask;
        // The running dot shows (or goes) from `runningDotChangedAt` on; a change while motion is
        // reduced, and the cell's first record, are not animated.
        bool showsRunningDot = false;
        bool runningDotAnimated = false;
        Date runningDotChangedAt;
        // One reset per bounce: each ends whatever bounce runs when it fires.
        std::vector<Cancellable> bounceResets;
    };

    // What a cell needs besides its arguments: its state, the loop its delays run on, and whom to
    // tell that it should be drawn again.
    struct Runtime {
        std::shared_ptr<State> state;
        Scheduler* loop;
        std::function<void()> needsDisplay;
    };

    // Seconds the pointer must rest on an icon before its name shows.
    static constexpr double tooltipDelay = HoverTooltipTimer::delay;
    // Seconds a bounce runs: the curve's three hops, then the icon is back at rest.
    static constexpr double bounceDuration = 0.92;
    // The icon column: icon, a gap, the running-indicator slot.
    static constexpr double indicatorGap = 3;
    static constexpr double indicatorSize = 3.5;
    static constexpr double runningDotOpacity = 0.92;
    // A faint shadow under the dot, so it reads on light and dark backgrounds alike.
    static constexpr Color runningDotShadowColor{0, 0, 0, 0.15};
    static constexpr double runningDotShadowRadius = 0.5;
    static constexpr Size runningDotShadowOffset{0, 0.5};
    // Where the badges sit beyond the icon's top-trailing corner (y downward).
    static constexpr Size badgeOffset{6, -6};
    // Share of the icon size of the first hop of a bounce.
    static constexpr double bounceTravelShare = 0.55;
    static constexpr Spring magnificationSpring{0.28, 0.72};
    static constexpr Spring tooltipShowSpring{0.28, 0.92};
    static constexpr EaseOut tooltipHideEase{0.12};
    // The tooltip grows from this scale while it appears.
    static constexpr double tooltipInitialScale = 0.94;
    // The running dot comes and goes scaling from and to nothing while it fades, over the
    // platform's default animation.
    static constexpr EaseOut runningDotTransition{0.35};
    // The dot's fade is over once what is left of it is less than a step of an 8-bit alpha, and
    // it is drawn at its end: the ease's tail would redraw every dock for changes nobody sees.
    static constexpr double runningDotUnseenRest = 1.0 / 512;

    DockItemView(DockItem item, DockStyle style, Orientation orientation, DockEdge edge, bool isHovered,
                 bool iconsOnly, std::function<void()> onRemove, std::function<void()> onActivate,
                 Runtime runtime);

    const DockItem& item() const { return item_; }
    DockEdge edge() const { return edge_; }
    bool iconsOnly() const { return iconsOnly_; }
    const State& state() const { return *runtime_.state; }

    // S: the style's icon size rounded.
    double iconSize() const;
    // The magnification the icon moves toward: the style's while hovered, else 1; always 1 under
    // reduce motion.
    double magnificationScale() const;
    // The magnification drawn at `now`, on its way to magnificationScale().
    double displayedScale(Date now) const;
    // The middle of the icon's side that faces the dock's screen edge: it stays put while scaling.
    UnitPoint magnificationAnchor() const;
    // Where the icon block (the icon and its badges, S × S) sits in its S × S frame.
    Alignment bounceAlignment() const;
    // The icon block laid into `frame` with bounceAlignment(), centred across.
    Rect iconBlockFrame(const Rect& frame) const;
    DockLaunchBounce launchBounce() const;
    // The natural size: S wide, the icon, the gap and the indicator slot high.
    Size naturalSize() const;
    std::optional<std::string> badgeText() const;
    std::optional<std::string> folderBadgeText() const;
    // Among the running applications the bar listed once for all its cells; asked once per
    // record, not per frame, since listing them is a scan of the system's processes.
    bool showsRunningIndicator(const std::vector<RunningApplication>& running) const;
    // The bar tells the cell, at each record, whether its dot shows; `isFirst`: the cell's first
    // record, whose dot is there at once.
    void updateRunningDot(bool shows, bool isFirst);
    // How far a cell's dot has come, 0 (gone) to 1 (fully there): its scale and its opacity at
    // `now`. A frame in which only dots move reads it from the cell's state alone.
    static double runningDotPresence(const State& state, Date now);
    // How far the dot's fade has come, 1 once what is left of it cannot be seen.
    static double runningDotProgress(const State& state, Date now);
    // The pointer has rested on the cell long enough for its name to show.
    bool showHoverTooltip() const { return runtime_.state->tooltip.isShown(); }
    // Present while the hover tooltip shows (and while it fades out).
    std::optional<std::string> tooltipText(Date now) const;
    double tooltipOpacity(Date now) const;
    double tooltipScale(Date now) const;
    std::string accessibilityLabel() const { return item_.label(); }
    // Whether the cell moves at `now` in more than its running dot (runningDotProgress): a bounce,
    // the magnification, the tooltip.
    bool movesBesidesRunningDot(Date now) const;

    // A click: with Option held and a way to remove, removes; otherwise activates or launches the
    // item, then bounces.
    void handlePrimaryClick(bool optionHeld);
    void bounce();
    // The bar tells the cell that the pointer came or went.
    void updateHover(bool hovered);
    // The first appearance resolves the icon on a later turn of the loop.
    void appear();
    void disappear();
    // Resolves the icon now (the custom-icon store changed).
    void refreshIcon();

    // The system's reduce-motion setting, which every animation of the dock's content follows.
    static bool reduceMotion();

private:
    void handleTap();
    void updateHoverTooltip(bool hovered);

    DockItem item_;
    DockStyle style_;
    Orientation orientation_;
    DockEdge edge_;
    bool isHovered_;
    bool iconsOnly_;
    std::function<void()> onRemove_;
    std::function<void()> onActivate_;
    Runtime runtime_;
};

} // namespace korvane
