#pragma once

#include "Foundation/Url.hpp"
#include "Models/DockItem.hpp"
#include "Utilities/DockEdgeLayout.hpp"

#include <vector>

namespace korvane {

// The system Dock's own configuration as its preference file holds it.
struct SystemDockSnapshot {
    DockEdge edge = DockEdge::bottom;
    bool autoHide = false;
    // The tile size, in points.
    double iconSize = 48;
    // How much a tile grows under the pointer: 1 (no magnification) to 2.
    double magnification = 1;
    // The tiles of the pinned applications' section, then those of the other section.
    std::vector<DockItem> items;
    // The bundle locations of the application items whose bundle exists, in item order.
    std::vector<Url> appURLs;

    bool operator==(const SystemDockSnapshot&) const = default;
};

} // namespace korvane
