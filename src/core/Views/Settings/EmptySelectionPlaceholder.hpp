#pragma once

#include <string>

namespace korvane {

// The centred symbol, title and description a page shows when nothing is selected or nothing
// exists yet. The texts are shown as they are.
struct EmptySelectionPlaceholder {
    // The description wraps within this width, in points.
    static constexpr double maxDescriptionWidth = 280;

    std::string title;
    std::string systemImage;
    std::string description;

    bool operator==(const EmptySelectionPlaceholder&) const = default;
};

} // namespace korvane
