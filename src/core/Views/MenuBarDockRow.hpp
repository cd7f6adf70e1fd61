#pragma once

#include "Foundation/Uuid.hpp"

#include <string>

namespace korvane {

// One dock's row in the menu-bar popover: its orientation, its name and a button that removes it.
struct MenuBarDockRow {
    Uuid id;
    std::string name;
    // "rectangle.split.3x1" for a horizontal dock, "rectangle.split.1x2" for a vertical one.
    std::string orientationSymbol;
};

} // namespace korvane
