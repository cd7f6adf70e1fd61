#pragma once

#include "Models/DockConfiguration.hpp"
#include "Platform/SymbolName.hpp"
#include "Services/DockRegistry.hpp"

#include <string>

namespace korvane {

// One dock's row in the menu-bar popover: its orientation, its name and a button that removes it.
struct MenuBarDockRow {
    // The dock as it was when the list was built.
    DockConfiguration dock;
    // Where the remove button takes the dock out.
    DockRegistry* registry;

    const std::string& name() const { return dock.name; }
    // "rectangle.split.3x1" for a horizontal dock, "rectangle.split.1x2" for a vertical one.
    const char* orientationSymbol() const {
        return dock.orientation.isHorizontal() ? namedSymbol("rectangle.split.3x1")
                                               : namedSymbol("rectangle.split.1x2");
    }
    // The remove button: at once, without asking.
    void remove() const { registry->removeDock(dock.id()); }
};

} // namespace korvane
