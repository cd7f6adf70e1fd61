/*
 * Keeps the rows' icons in step with the custom-icon store and passes redraw requests on to the
 * widget's handler, if one is set. make subscribes the state to the store, and the callbacks
 * handed out here hold the state weakly.
 */
#include "Views/DockBarState.hpp"

#include "Services/AppIconOverrideStore.hpp"

#include <algorithm>
#include <utility>

namespace korvane {

void DockBarState::Row::dockDragToRemove(DockEdge edge, bool enabled, std::function<void()> onRemove) {
    drag.edge = edge;
    drag.enabled = enabled;
    drag.onRemove = std::move(onRemove);
}

std::shared_ptr<DockBarState> DockBarState::make(AppIconOverrideStore& iconOverrides) {
    std::shared_ptr<DockBarState> state(new DockBarState());
    // The state owns this subscription, so a strong capture could keep the state alive for good.
    std::weak_ptr<DockBarState> weak = state;
    state->revisionObserver_ = iconOverrides.revision.sinkChanges([weak](const std::int64_t&) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        for (auto& [id, row] : self->rows) {
            if (row.item) {
                row.cell->resolvedIcon = row.item->resolvedIcon();
            }
        }
        self->needsDisplay();
    });
    return state;
}

void DockBarState::needsDisplay() const {
    if (onNeedsDisplay_) {
        onNeedsDisplay_();
    }
}

std::function<void()> DockBarState::needsDisplayLater() const {
    return [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->needsDisplay();
        }
    };
}

void DockBarState::keepOnly(const std::vector<std::string>& ids) {
    // References from row() to a dropped entry dangle afterwards; those to kept entries stay
    // valid, since erasing from a map moves no other node.
    std::erase_if(
        rows, [&](const auto& entry) { return std::find(ids.begin(), ids.end(), entry.first) == ids.end(); });
}

} // namespace korvane
