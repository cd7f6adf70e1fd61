#pragma once

namespace korvane {

// A rectangle with rounded corners that fills the frame it is drawn in. The corners use the
// continuous curve (curvature rising smoothly from the straight edges), as the system Dock does.
struct RoundedRectangle {
    double cornerRadius = 0;

    bool operator==(const RoundedRectangle&) const = default;
};

} // namespace korvane
