#pragma once

namespace korvane {

// How long a dock's rows are along its axis, summed; a panel's size follows from it. Kept apart
// from the rows themselves so that the edge geometry, which every dock record reaches, can name it
// without pulling in the record.
struct DockDisplayMetrics {
    // Points along the dock's axis taken by the rows, gaps not included.
    double contentLength = 0;
    // Gaps between rows: one fewer than the rows.
    int gapCount = 0;
    // Some row shows a widget.
    bool containsWidgets = false;

    // No rows at all: nothing long, no gaps, no widget.
    static const DockDisplayMetrics empty;

    bool operator==(const DockDisplayMetrics&) const = default;
};

inline constexpr DockDisplayMetrics DockDisplayMetrics::empty{};

} // namespace korvane
