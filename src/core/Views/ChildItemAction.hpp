#pragma once

#include "Models/DockItem.hpp"

namespace korvane {

// What a person can do to one child of a stack or of the shelf from its popover.
enum class ChildItemAction { open, reveal, remove };

// Opens the child (an application is opened and activated), shows it in the file manager, or
// hands it to `remove`, which takes it out of its container.
template <class Remove>
void performChildItemAction(ChildItemAction action, const DockItem& child, Remove&& remove) {
    switch (action) {
    case ChildItemAction::open:
        child.launch();
        return;
    case ChildItemAction::reveal:
        child.revealInFinder();
        return;
    case ChildItemAction::remove:
        remove(child);
        return;
    }
}

} // namespace korvane
