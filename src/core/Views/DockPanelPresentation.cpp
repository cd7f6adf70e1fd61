/*
 * Switches a dock panel between collapsed and expanded; collapsing assigns isExpanded before it
 * clears the open folder's id, so an observer of isExpanded can still see that id.
 */
#include "Views/DockPanelPresentation.hpp"

namespace korvane {

DockPanelPresentation::DockPanelPresentation(bool expanded) {
    isExpanded = expanded;
}

void DockPanelPresentation::collapse() {
    if (!*isExpanded) {
        return;
    }
    isExpanded = false;
    openFolderItemID = std::nullopt;
}

void DockPanelPresentation::expand() {
    if (*isExpanded) {
        return;
    }
    isExpanded = true;
}

void DockPanelPresentation::toggleExpansion() {
    if (*isExpanded) {
        collapse();
    } else {
        expand();
    }
}

} // namespace korvane
