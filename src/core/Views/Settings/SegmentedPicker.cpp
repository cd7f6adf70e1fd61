#include "Views/Settings/SegmentedPicker.hpp"

#include <algorithm>

namespace korvane {

double SegmentedPicker::width(double requested, const std::vector<double>& labelWidths) {
    if (labelWidths.empty()) {
        return requested;
    }
    const double widest = *std::max_element(labelWidths.begin(), labelWidths.end());
    const double needed = static_cast<double>(labelWidths.size()) * (widest + 2 * labelPadding);
    return std::max(requested, needed);
}

} // namespace korvane
