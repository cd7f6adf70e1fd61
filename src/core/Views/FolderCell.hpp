#pragma once

#include "Models/DockItem.hpp"
#include "Platform/Image.hpp"

#include <functional>

namespace korvane {

// One child in the folder popover's grid: its icon, `size` points square, over its label, and its
// context menu, whose "Remove" runs `onRemove`.
struct FolderCell {
    DockItem item;
    double size = 0;
    std::function<void()> onRemove;
    // Empty until resolved on a later turn, once the cell came into sight.
    Image icon;
};

} // namespace korvane
