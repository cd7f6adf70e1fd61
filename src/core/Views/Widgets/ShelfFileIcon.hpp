#pragma once

#include "Models/DockItem.hpp"
#include "Platform/Image.hpp"

namespace korvane {

// One file's icon on the shelf, `size` points square: in the tile's stack and at the head of a
// row of the contents popover.
struct ShelfFileIcon {
    DockItem item;
    double size = 0;
    // Empty until it has been resolved.
    Image icon;
};

} // namespace korvane
