#pragma once

#include <vector>

namespace korvane {

// A row of segments, one per choice. A picker is asked for a width, which its segments share
// equally. Where an equal share would leave a label touching its segment's borders, since the
// desktop's font may set a label wider than the width was planned for, each segment is instead as
// wide as its own label needs, and what is left of the width is shared out; only when the labels
// need more than the width does the picker grow past it. So a large font widens the picker by no
// more than its labels take, and the editor around it keeps to the window.
struct SegmentedPicker {
    // Between a label and its segment's border on either side, in points.
    static constexpr double labelPadding = 10;

    // Each segment's width, in order, for labels of these widths, when `requested` is asked for.
    static std::vector<double> segmentWidths(double requested, const std::vector<double>& labelWidths);
    // The picker's width: its segments' together.
    static double width(double requested, const std::vector<double>& labelWidths);
};

} // namespace korvane
