#pragma once

#include <vector>

namespace korvane {

// A row of segments, one per choice, that share the picker's width equally. A picker is asked for
// a width; it grows past it when that would leave a label touching its segment's borders, since
// the desktop's font may set a label wider than the width was planned for.
struct SegmentedPicker {
    // Between a label and its segment's border on either side, in points.
    static constexpr double labelPadding = 10;

    // The picker's width for labels of these widths, when `requested` is asked for.
    static double width(double requested, const std::vector<double>& labelWidths);
};

} // namespace korvane
