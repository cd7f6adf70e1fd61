#pragma once

#include "Foundation/Date.hpp"
#include "Foundation/Geometry.hpp"
#include "Utilities/DockEdgeLayout.hpp"

namespace korvane {

// The hop of a clicked icon: three bounces of falling height away from the dock's screen edge,
// computed from the time since the most recent bounce of any icon began.
struct DockLaunchBounce {
    // Seconds between drawn frames of a running bounce: the display's usual 60 frames a second.
    static constexpr double minimumInterval = 1.0 / 60;

    bool active = false;
    DockEdge edge = DockEdge::bottom;
    // Points of the first hop's full height.
    double travel = 0;

    // The icon's move at `at`, in view coordinates (y grows downward); zero while not active.
    Size offset(Date at) const;
};

// When the most recent launch bounce of any cell began. One moment for the whole process, so a
// bounce started on one cell restarts the curve of every cell still bouncing. Main loop only.
class DockLaunchBounceClock {
public:
    DockLaunchBounceClock() = delete;

    // The installed platform's present time until the first bounce sets it.
    static Date start();
    static void setStart(Date start);
};

} // namespace korvane
