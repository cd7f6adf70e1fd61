/*
 * Follows one press from its first move to its release: dragChanged waits for the minimum
 * distance, then records the translation, and dragEnded decides on removal and resets the drag.
 * The distance is tested only until it is first reached, so moving back near the start does not
 * end the drag.
 */
#include "Views/DockItemDragToRemoveModifier.hpp"

#include "Platform/Platform.hpp"

#include <cmath>
#include <utility>

namespace korvane {

DockItemDragToRemoveModifier::DockItemDragToRemoveModifier(DockEdge edge, bool enabled,
                                                           std::function<void()> onRemove)
    : edge(edge), enabled(enabled), onRemove(std::move(onRemove)) {}

// With y downward, the top edge lies toward negative heights. The comparison is strict: at the
// bottom edge a height of 43 counts and 42 does not, however far the pointer went sideways.
bool DockItemDragToRemoveModifier::exceedsRemovalThreshold(Size t) const {
    switch (edge) {
    case DockEdge::top:
        return t.height < -removalThreshold;
    case DockEdge::left:
        return t.width < -removalThreshold;
    case DockEdge::bottom:
        return t.height > removalThreshold;
    case DockEdge::right:
        return t.width > removalThreshold;
    }
    return false;
}

void DockItemDragToRemoveModifier::dragChanged(Size translation) {
    if (!gestureRecognized_) {
        if (std::hypot(translation.width, translation.height) < minimumDistance) {
            return;
        }
        gestureRecognized_ = true;
    }
    if (!enabled) {
        return;
    }
    isDragging_ = true;
    dragTranslation_ = translation;
}

std::optional<DockItemDragToRemoveModifier::Spring>
DockItemDragToRemoveModifier::dragEnded(Size translation) {
    const bool recognized = std::exchange(gestureRecognized_, false);
    if (!recognized || !enabled) {
        return std::nullopt;
    }
    const bool remove = exceedsRemovalThreshold(translation);
    dragTranslation_ = {};
    isDragging_ = false;
    // Worked out before onRemove runs, because afterwards only locals may be touched.
    const std::optional<Spring> animation = Platform::current().accessibilityDisplay().shouldReduceMotion()
                                                ? std::nullopt
                                                : std::optional(releaseSpring);
    if (remove && onRemove) {
        // Last, and through a copy: removing the item may take this cell, and with it this
        // modifier, away.
        const auto action = onRemove;
        action();
    }
    return animation;
}

} // namespace korvane
