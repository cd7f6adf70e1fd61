#pragma once

namespace korvane {

// The small indeterminate progress indicator: an arc that turns steadily while something loads.
struct ProgressSpinner {
    static constexpr double secondsPerTurn = 1;
    // Often enough for the turn to look smooth, seldom enough to cost nothing.
    static constexpr double frameInterval = 0.05;

    // Degrees turned clockwise at `uptime` seconds on the continuous clock, 0 up to 360.
    static double angle(double uptime);
};

} // namespace korvane
