/*
 * Works out how one dock cell looks at a given moment and what a click or pointer move does to it.
 * Handlers such as updateHover and updateRunningDot write start values and a timestamp into the
 * shared State; the query methods then compute scale, opacity and dot progress for the time they
 * are given, so no animation is stepped frame by frame. Delayed work in bounce and appear holds
 * the State weakly and asks for a redraw through needsDisplay once it has changed something.
 */
#include "Views/DockItemView.hpp"

#include "Platform/Platform.hpp"

#include <algorithm>
#include <utility>

namespace korvane {
namespace {

// Counts from here on show as "99+": three digits would not fit the badge.
constexpr std::int64_t badgeCountLimit = 100;
constexpr std::size_t folderBadgeLimit = 99;

} // namespace

std::string BadgeView::text(std::int64_t count) {
    // 99 still shows as "99" and 100 is the first count to become "99+". Zero and negative counts
    // are filtered out earlier, in badgeText.
    return count < badgeCountLimit ? std::to_string(count) : "99+";
}

std::string FolderBadge::text(std::size_t count) {
    return std::to_string(std::min(count, folderBadgeLimit));
}

// The state and the loop in `runtime` must not be null, since they are used unchecked.
// needsDisplay, onRemove and onActivate may be empty and are tested before being called.
DockItemView::DockItemView(DockItem item, DockStyle style, Orientation orientation, DockEdge edge,
                           bool isHovered, bool iconsOnly, std::function<void()> onRemove,
                           std::function<void()> onActivate, Runtime runtime)
    : item_(std::move(item))
    , style_(std::move(style))
    , orientation_(orientation)
    , edge_(edge)
    , isHovered_(isHovered)
    , iconsOnly_(iconsOnly)
    , onRemove_(std::move(onRemove))
    , onActivate_(std::move(onActivate))
    , runtime_(std::move(runtime)) {}

bool DockItemView::reduceMotion() {
    return Platform::current().accessibilityDisplay().shouldReduceMotion();
}

double DockItemView::iconSize() const {
    return style_.resolvedIconSize();
}

double DockItemView::magnificationScale() const {
    if (reduceMotion()) {
        return 1;
    }
    return isHovered_ ? style_.magnification : 1;
}

double DockItemView::displayedScale(Date now) const {
    const State& s = *runtime_.state;
    // Without animation the scale is at its target at once, whatever the time since the change.
    if (!s.scaleAnimated) {
        return s.scaleTo;
    }
    return magnificationSpring.value(s.scaleFrom, s.scaleTo, now.timeIntervalSince(s.scaleChangedAt));
}

DockItemView::UnitPoint DockItemView::magnificationAnchor() const {
    switch (edge_) {
    case DockEdge::top:
        return {0.5, 0};
    case DockEdge::left:
        return {0, 0.5};
    case DockEdge::bottom:
        return {0.5, 1};
    case DockEdge::right:
        return {1, 0.5};
    }
    return {0.5, 1};
}

DockItemView::Alignment DockItemView::bounceAlignment() const {
    switch (edge_) {
    case DockEdge::top:
        return Alignment::top;
    case DockEdge::bottom:
        return Alignment::bottom;
    case DockEdge::left:
    case DockEdge::right:
        break;
    }
    return Alignment::center;
}

// With an icon size of 48 and a frame 60 wide and 60 high at the origin, x is 6; y is 12 for a
// bottom dock, 0 for a top one and 6 for a dock at the side.
Rect DockItemView::iconBlockFrame(const Rect& frame) const {
    const double s = iconSize();
    double y = frame.midY() - s / 2;
    switch (bounceAlignment()) {
    case Alignment::top:
        y = frame.minY();
        break;
    case Alignment::bottom:
        y = frame.maxY() - s;
        break;
    case Alignment::center:
        break;
    }
    return {frame.midX() - s / 2, y, s, s};
}

DockLaunchBounce DockItemView::launchBounce() const {
    return {runtime_.state->isBouncing, edge_, iconSize() * bounceTravelShare};
}

// An icon size of 48 gives 48 by 54.5: the icon, 3 of gap and 3.5 for the indicator. The slot is
// counted even when no dot shows, so a starting application does not resize its cell.
Size DockItemView::naturalSize() const {
    return {iconSize(), iconSize() + indicatorGap + indicatorSize};
}

std::optional<std::string> DockItemView::badgeText() const {
    if (item_.badgeCount <= 0) {
        return std::nullopt;
    }
    return BadgeView::text(item_.badgeCount);
}

std::optional<std::string> DockItemView::folderBadgeText() const {
    if (!item_.isFolder() || item_.children.empty()) {
        return std::nullopt;
    }
    return FolderBadge::text(item_.children.size());
}

bool DockItemView::showsRunningIndicator(const std::vector<RunningApplication>& running) const {
    // The style is asked first, so the list is not searched when indicators are turned off.
    return style_.showRunningIndicator && item_.isRunning(running);
}

std::optional<std::string> DockItemView::tooltipText(Date now) const {
    if (!style_.usesHoverTooltip()) {
        return std::nullopt;
    }
    // During the fade-out the timer no longer reports the tooltip as shown, so the opacity keeps
    // the text present until it reaches 0.
    if (showHoverTooltip() || tooltipOpacity(now) > 0) {
        return item_.label();
    }
    return std::nullopt;
}

double DockItemView::tooltipOpacity(Date now) const {
    const State& s = *runtime_.state;
    const double t = now.timeIntervalSince(s.tooltip.changedAt());
    switch (s.tooltipTransition) {
    case TooltipTransition::none:
        return showHoverTooltip() ? 1 : 0;
    case TooltipTransition::spring:
        // A spring can run past its target, and an opacity must stay between 0 and 1.
        return std::clamp(tooltipShowSpring.value(0, 1, t), 0.0, 1.0);
    case TooltipTransition::easeOut:
        return 1 - tooltipHideEase.progress(t);
    }
    return 0;
}

double DockItemView::tooltipScale(Date now) const {
    const State& s = *runtime_.state;
    if (s.tooltipTransition == TooltipTransition::none) {
        return 1;
    }
    const double t = now.timeIntervalSince(s.tooltip.changedAt());
    const double shown = s.tooltipTransition == TooltipTransition::spring ? tooltipShowSpring.value(0, 1, t)
                                                                          : 1 - tooltipHideEase.progress(t);
    // Halfway, at 0.5, the scale is 0.94 + 0.06 × 0.5 = 0.97. Hiding runs the same range
    // backwards, down to 0.94.
    return tooltipInitialScale + (1 - tooltipInitialScale) * shown;
}

bool DockItemView::movesBesidesRunningDot(Date now) const {
    const State& s = *runtime_.state;
    if (s.isBouncing) {
        return true;
    }
    // A scale set without animation is already in place and needs no further frames.
    if (s.scaleAnimated &&
        !magnificationSpring.isSettled(s.scaleFrom, s.scaleTo, now.timeIntervalSince(s.scaleChangedAt))) {
        return true;
    }
    const double t = now.timeIntervalSince(s.tooltip.changedAt());
    switch (s.tooltipTransition) {
    case TooltipTransition::none:
        return false;
    case TooltipTransition::spring:
        return !tooltipShowSpring.isSettled(0, 1, t);
    case TooltipTransition::easeOut:
        return !tooltipHideEase.isFinished(t);
    }
    return false;
}

void DockItemView::handlePrimaryClick(bool optionHeld) {
    // Option-click without a removal callback falls through and acts as a plain click.
    if (onRemove_ && optionHeld) {
        // Through a copy: removing the item may take this cell's row away.
        const auto remove = onRemove_;
        remove();
        return;
    }
    handleTap();
    if (style_.bounceOnLaunch && !reduceMotion()) {
        bounce();
    }
}

void DockItemView::handleTap() {
    if (onActivate_) {
        const auto activate = onActivate_;
        activate();
    } else {
        item_.launch();
    }
}

void DockItemView::bounce() {
    Scheduler& loop = *runtime_.loop;
    // The clock is shared by all cells, so it is set together with this cell's flag: the curve's
    // time is counted from here.
    DockLaunchBounceClock::setStart(loop.now());
    State& s = *runtime_.state;
    s.isBouncing = true;
    // The State owns the handle of this reset, so the callback must not own the State in turn; if
    // the State is gone when it fires, nothing happens.
    std::weak_ptr<State> weak = runtime_.state;
    s.bounceResets.push_back(loop.after(bounceDuration, [weak, needsDisplay = runtime_.needsDisplay] {
        if (auto state = weak.lock()) {
            state->isBouncing = false;
            if (needsDisplay) {
                needsDisplay();
            }
        }
    }));
    // Fired resets stay as spent handles; drop them so a busy cell does not collect them.
    std::erase_if(s.bounceResets, [](const Cancellable& c) { return !c.isActive(); });
}

void DockItemView::updateHover(bool hovered) {
    State& s = *runtime_.state;
    // Repeated reports of the same hover state must not restart the spring or the tooltip's wait.
    if (s.isHovered == hovered) {
        return;
    }
    s.isHovered = hovered;
    // Has to be set before magnificationScale() below, which reads this member and not the State.
    isHovered_ = hovered;
    const Date now = runtime_.loop->now();
    const double target = magnificationScale();
    // Read before scaleTo and scaleChangedAt are overwritten, because displayedScale computes from
    // them. If the pointer leaves while the icon is drawn at 1.3 on its way to 1.5, the way back
    // starts at 1.3 instead of jumping.
    s.scaleFrom = displayedScale(now);
    s.scaleTo = target;
    s.scaleChangedAt = now;
    s.scaleAnimated = !reduceMotion();
    updateHoverTooltip(hovered);
}

void DockItemView::updateHoverTooltip(bool hovered) {
    State& s = *runtime_.state;
    Scheduler& loop = *runtime_.loop;
    if (!hovered) {
        // The transition changes only if the timer reports true; otherwise the tooltip's last
        // animation setting stays.
        if (s.tooltip.pointerLeft(loop)) {
            s.tooltipTransition = reduceMotion() ? TooltipTransition::none : TooltipTransition::easeOut;
        }
        return;
    }
    if (!style_.usesHoverTooltip()) {
        return;
    }
    // The timer lives in the state, so its wait never outlives what it changes.
    s.tooltip.pointerMoved(loop, [&s, needsDisplay = runtime_.needsDisplay] {
        s.tooltipTransition = reduceMotion() ? TooltipTransition::none : TooltipTransition::spring;
        if (needsDisplay) {
            needsDisplay();
        }
    });
}

void DockItemView::updateRunningDot(bool shows, bool isFirst) {
    State& s = *runtime_.state;
    // The first record passes even if it equals the default of false, so that its time and its
    // lack of animation are stored.
    if (s.showsRunningDot == shows && !isFirst) {
        return;
    }
    s.showsRunningDot = shows;
    s.runningDotAnimated = !isFirst && !reduceMotion();
    s.runningDotChangedAt = runtime_.loop->now();
}

double DockItemView::runningDotProgress(const State& state, Date now) {
    if (!state.runningDotAnimated) {
        return 1;
    }
    const double progress = runningDotTransition.progress(now.timeIntervalSince(state.runningDotChangedAt));
    // 1 − 1/512 is about 0.998; progress above that counts as finished.
    return progress > 1 - runningDotUnseenRest ? 1 : progress;
}

double DockItemView::runningDotPresence(const State& state, Date now) {
    const double progress = runningDotProgress(state, now);
    // At a progress of 0.25 an appearing dot is at 0.25 and a vanishing one at 0.75. An unanimated
    // change has progress 1, giving 1 or 0 at once.
    return state.showsRunningDot ? progress : 1 - progress;
}

// The task carries its own copy of the item, since this cell may be replaced before the task runs
// while the State lives on.
void DockItemView::appear() {
    std::weak_ptr<State> weak = runtime_.state;
    // On a later turn, as the view layer runs appearance tasks: the first drawing is empty.
    runtime_.state->iconTask =
        runtime_.loop->after(0, [weak, item = item_, needsDisplay = runtime_.needsDisplay] {
            if (auto state = weak.lock()) {
                state->resolvedIcon = item.resolvedIcon();
                if (needsDisplay) {
                    needsDisplay();
                }
            }
        });
}

void DockItemView::disappear() {
    State& s = *runtime_.state;
    s.tooltip.pointerLeft(*runtime_.loop);
    // No fade here, unlike when the pointer leaves: the tooltip's opacity follows the timer
    // directly.
    s.tooltipTransition = TooltipTransition::none;
}

void DockItemView::refreshIcon() {
    // Runs at once and, unlike appear(), does not call needsDisplay, so asking for a redraw is
    // left to the caller.
    runtime_.state->resolvedIcon = item_.resolvedIcon();
}

} // namespace korvane
