#pragma once

#include "Foundation/Color.hpp"
#include "Foundation/Geometry.hpp"
#include "Utilities/DockEdgeLayout.hpp"
#include "Utilities/RoundedRectangle.hpp"

namespace korvane {

// The thin rule of a separator row: a capsule drawn across the dock's axis, so a horizontal dock
// shows a vertical line and a vertical dock a horizontal one.
class SeparatorView {
public:
    // The rule is always this thick, and never shorter than this, whatever the icon size.
    static constexpr double thickness = 1.5;
    static constexpr double minimumLength = 28;

    // `orientation`: the direction the dock's icons run; `length`: the rule's extent across the dock.
    SeparatorView(Orientation orientation, double length, Color color)
        : orientation_(orientation), length_(length), color_(color) {}

    Size frameSize() const;
    // The rule's frame centred in `slot`.
    Rect frame(const Rect& slot) const;
    // A capsule: the ends are half circles.
    RoundedRectangle shape() const { return {thickness / 2}; }
    Color color() const { return color_; }

    bool operator==(const SeparatorView&) const = default;

private:
    Orientation orientation_;
    double length_;
    Color color_;
};

} // namespace korvane
