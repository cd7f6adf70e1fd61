#include "Views/DockBarMotion.hpp"

#include <algorithm>

namespace korvane {

double DockBarMotion::position(const DockBarLayout::Row& row, const DockBarLayout& layout, bool horizontal) {
    return horizontal ? row.frame.minX() - layout.barFrame.minX() : row.frame.minY() - layout.barFrame.minY();
}

void DockBarMotion::apply(DockBarLayout& layout, bool horizontal, Date now, bool reduceMotion) {
    applyRows(layout, horizontal, now, reduceMotion);
    applyCollapse(layout, now, reduceMotion);
}

void DockBarMotion::applyRows(DockBarLayout& layout, bool horizontal, Date now, bool reduceMotion) {
    if (layout.collapseButton) {
        return; // no rows show; the list is compared again once the bar is back
    }
    std::vector<std::string> ids;
    ids.reserve(layout.rows.size());
    for (const auto& row : layout.rows) {
        ids.push_back(row.id);
    }
    if (drawnIDs_ && *drawnIDs_ != ids && !reduceMotion) {
        // From where each row was drawn last, also when an earlier change was still under way.
        rowsChange_ = RowsChange{now, drawnPositions_};
    }
    if (reduceMotion) {
        rowsChange_.reset();
    }
    drawnIDs_ = std::move(ids);
    drawnPositions_.clear();
    bool moving = false;
    for (auto& row : layout.rows) {
        const double target = position(row, layout, horizontal);
        double drawn = target;
        if (rowsChange_) {
            const double t = now.timeIntervalSince(rowsChange_->startedAt);
            const auto from = rowsChange_->from.find(row.id);
            if (from != rowsChange_->from.end()) {
                if (!rowsSpring.isSettled(from->second, target, t)) {
                    drawn = rowsSpring.value(from->second, target, t);
                    moving = true;
                }
            } else if (!rowsSpring.isSettled(0, 1, t)) {
                // A new row fades in where it belongs.
                row.opacity *= std::clamp(rowsSpring.value(0, 1, t), 0.0, 1.0);
                moving = true;
            }
        }
        drawnPositions_[row.id] = drawn;
        (horizontal ? row.offset.width : row.offset.height) += drawn - target;
    }
    if (!moving) {
        rowsChange_.reset();
    }
    layout.isAnimating = layout.isAnimating || moving;
}

void DockBarMotion::applyCollapse(DockBarLayout& layout, Date now, bool reduceMotion) {
    const bool collapsed = layout.collapseButton.has_value();
    if (drawnCollapsed_ && *drawnCollapsed_ != collapsed && !reduceMotion) {
        collapseChangedAt_ = now;
    }
    if (reduceMotion) {
        collapseChangedAt_.reset();
    }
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
        row.opacity *= opacity;
    }
    layout.isAnimating = true;
}

} // namespace korvane
