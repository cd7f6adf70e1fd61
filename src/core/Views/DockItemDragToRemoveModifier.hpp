#pragma once

#include "Foundation/Geometry.hpp"
#include "Utilities/DockEdgeLayout.hpp"
#include "Utilities/Spring.hpp"

#include <functional>
#include <optional>

namespace korvane {

// Lets the user pull an icon out of a dock: the icon follows the pointer, fades and shrinks once
// it is pulled far enough toward the dock's own screen edge, and is removed if released there;
// released anywhere else it springs back. The widget reports the press's translation (view
// coordinates, y downward) and draws the icon with dragTranslation(), opacity() and scale().
class DockItemDragToRemoveModifier {
public:
    using Spring = korvane::Spring;

    // Points the pointer must move before a press becomes a drag, so a click never nudges an icon.
    static constexpr double minimumDistance = 8;
    // Points toward the screen edge past which a release removes the item: far enough that no
    // sloppy click-and-drag inside the dock removes anything.
    static constexpr double removalThreshold = 42;
    // The look of an icon that will be removed when released.
    static constexpr double removalOpacity = 0.4;
    static constexpr double removalScale = 0.86;
    // The return to rest: quick, barely overshooting.
    static constexpr Spring releaseSpring{0.28, 0.82};

    // `enabled` false ignores every drag.
    DockItemDragToRemoveModifier(DockEdge edge, bool enabled, std::function<void()> onRemove);

    DockEdge edge;
    bool enabled;
    std::function<void()> onRemove;

    // Whether the translation goes beyond the threshold toward the screen edge; only the part
    // across the edge counts.
    bool exceedsRemovalThreshold(Size translation) const;

    // A move of the pressed pointer, as the translation since the press.
    void dragChanged(Size translation);
    // The release, with the final translation. Runs `onRemove` when past the threshold and
    // returns the icon to rest in every case: the spring to animate that return with, or none
    // when it happens at once (reduce motion, or no drag to return from).
    std::optional<Spring> dragEnded(Size translation);

    // Where the icon is drawn, moved from its place: it follows the pointer.
    Size dragTranslation() const { return dragTranslation_; }
    bool isDragging() const { return isDragging_; }

    double opacity() const { return isPastThreshold() ? removalOpacity : 1; }
    double scale() const { return isPastThreshold() ? removalScale : 1; }

private:
    bool isPastThreshold() const { return isDragging_ && exceedsRemovalThreshold(dragTranslation_); }

    Size dragTranslation_;
    bool isDragging_ = false;
    // The press has moved far enough to count as a drag; until then the gesture reports nothing.
    bool gestureRecognized_ = false;
};

} // namespace korvane
