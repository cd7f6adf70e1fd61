/*
 * Lays out segments from measured label widths; the picker's total is the sum of that same layout,
 * so the two agree.
 */
#include "Views/Settings/SegmentedPicker.hpp"

#include <algorithm>
#include <numeric>

namespace korvane {

std::vector<double> SegmentedPicker::segmentWidths(double requested, const std::vector<double>& labelWidths) {
    if (labelWidths.empty()) {
        return {};
    }
    const double count = static_cast<double>(labelWidths.size());
    const double widest = *std::max_element(labelWidths.begin(), labelWidths.end());
    // Asked for 300 with labels of 50, 60 and 100, an equal share is 100 but the widest needs 120,
    // so the segments become 80, 90 and 130.
    if (widest + 2 * labelPadding <= requested / count) {
        return std::vector<double>(labelWidths.size(), requested / count);
    }
    std::vector<double> widths;
    double needed = 0;
    for (const double label : labelWidths) {
        widths.push_back(label + 2 * labelPadding);
        needed += widths.back();
    }
    // Floored at zero so that a shortage never cuts into a label's padding.
    const double spare = std::max(0.0, requested - needed) / count;
    for (double& width : widths) {
        width += spare;
    }
    return widths;
}

double SegmentedPicker::width(double requested, const std::vector<double>& labelWidths) {
    if (labelWidths.empty()) {
        return requested;
    }
    const auto widths = segmentWidths(requested, labelWidths);
    return std::accumulate(widths.begin(), widths.end(), 0.0);
}

} // namespace korvane
