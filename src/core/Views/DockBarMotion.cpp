/*
 * Works out row offsets and fade opacities from the time since a change, rather than stepping them
 * frame by frame. showRows stores where each row starts, slide reads those places against the rows
 * shown last, and rowsMoving drops them once everything has settled. applyCollapse keeps a
 * separate start time for the collapse fade. An index given to slide must belong to the rows last
 * shown.
 */
#include "Views/DockBarMotion.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace korvane {

double DockBarMotion::drawnPosition(const Rows& rows, const std::optional<RowsChange>& change,
                                    std::size_t index, Date at) {
    const double target = rows.positions[index];
    if (!change || !change->from[index]) {
        return target; // at rest, or a new row fading in where it belongs
    }
    const double from = *change->from[index];
    const double t = at.timeIntervalSince(change->startedAt);
    return rowsSpring.isSettled(from, target, t) ? target : rowsSpring.value(from, target, t);
}

void DockBarMotion::showRows(const std::shared_ptr<const Rows>& rows, Date now, bool reduceMotion) {
    // The first rows shown have nothing to slide from and appear at rest. New positions under the
    // same ids start no slide, and a running one keeps its starting places, which still match by
    // index.
    if (shown_ && rows != shown_ && shown_->ids != rows->ids && !reduceMotion) {
        // From where each row was drawn last, also when an earlier change was still under way.
        std::unordered_map<std::string_view, std::size_t> before;
        before.reserve(shown_->ids.size());
        for (std::size_t i = 0; i < shown_->ids.size(); ++i) {
            before[shown_->ids[i]] = i;
        }
        RowsChange change{now, {}};
        change.from.reserve(rows->ids.size());
        for (const std::string& id : rows->ids) {
            const auto was = before.find(id);
            // Reads the old rows, the old change and the old time, so all three are replaced only
            // after this loop. A row going from 0 to 100 that was last drawn at 40 starts again
            // from 40.
            change.from.push_back(was == before.end() ? std::nullopt
                                                      : std::optional(drawnPosition(*shown_, rowsChange_,
                                                                                    was->second, shownAt_)));
        }
        rowsChange_ = std::move(change);
    }
    if (reduceMotion) {
        rowsChange_.reset();
    }
    shown_ = rows;
    shownAt_ = now;
}

DockBarMotion::Slide DockBarMotion::slide(std::size_t index, Date now) const {
    if (!rowsChange_) {
        return {};
    }
    const double t = now.timeIntervalSince(rowsChange_->startedAt);
    if (rowsChange_->from[index]) {
        return {drawnPosition(*shown_, rowsChange_, index, now) - shown_->positions[index], 1};
    }
    if (rowsSpring.isSettled(0, 1, t)) {
        return {};
    }
    // The spring can pass 1 before it settles, which would be no valid opacity.
    return {0, std::clamp(rowsSpring.value(0, 1, t), 0.0, 1.0)};
}

bool DockBarMotion::rowsMoving(Date now) {
    if (!rowsChange_) {
        return false;
    }
    const double t = now.timeIntervalSince(rowsChange_->startedAt);
    for (std::size_t i = 0; i < rowsChange_->from.size(); ++i) {
        const auto& from = rowsChange_->from[i];
        if (from ? !rowsSpring.isSettled(*from, shown_->positions[i], t) : !rowsSpring.isSettled(0, 1, t)) {
            return true;
        }
    }
    rowsChange_.reset();
    return false;
}

void DockBarMotion::applyCollapse(DockBarLayout& layout, Date now, bool reduceMotion) {
    const bool collapsed = layout.collapseButton.has_value();
    if (drawnCollapsed_ && *drawnCollapsed_ != collapsed && !reduceMotion) {
        collapseChangedAt_ = now;
    }
    if (reduceMotion) {
        collapseChangedAt_.reset();
    }
    // Recorded with reduce motion on too, so turning it off later does not replay an old swap.
    drawnCollapsed_ = collapsed;
    if (!collapseChangedAt_) {
        return;
    }
    const double t = now.timeIntervalSince(*collapseChangedAt_);
    if (collapseSpring.isSettled(0, 1, t)) {
        collapseChangedAt_.reset();
        return;
    }
    const double opacity = std::clamp(collapseSpring.value(0, 1, t), 0.0, 1.0);
    layout.contentOpacity = opacity;
    for (auto& row : layout.rows) {
        // Multiplied rather than set, so a row still fading in at 0.5 under content at 0.5 is
        // drawn at 0.25.
        row.opacity *= opacity;
    }
    layout.isAnimating = true;
    layout.movesBesidesRunningDots = true;
}

} // namespace korvane
