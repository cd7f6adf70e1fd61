#pragma once

#include "Foundation/Uuid.hpp"
#include "Models/DockItem.hpp"
#include "Utilities/DockDisplayItems.hpp"

#include <string>

namespace korvane {

class DockRegistry;

// The changes the dock views make to a dock's items. Each takes the dock's current record
// from the registry by id, changes a copy and saves it, so edits made since the view was built
// survive. A plain value: safe to keep in a delayed action.
class DockItemEdits {
public:
    DockItemEdits(DockRegistry& registry, Uuid dockID, std::string dockName);

    void appendItem(const DockItem& item) const;
    // Only top-level items match; a stack is changed by replacing the whole stack.
    void replacePinnedItem(const DockItem& item) const;
    // Removes every top-level item with the id; saves even when none matched.
    void removePinnedItem(const Uuid& id) const;
    // Removes a pinned row's item; a running extra and the separator before them hold none.
    void removeRow(const DockDisplayItems::Row& row) const;

private:
    DockRegistry* registry_;
    Uuid dockID_;
    std::string dockName_;
};

} // namespace korvane
