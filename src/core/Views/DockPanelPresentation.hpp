#pragma once

#include "Foundation/Published.hpp"
#include "Foundation/Uuid.hpp"

#include <optional>

namespace korvane {

// The state one dock panel shares between its controller and the views inside it: whether a dock
// that collapses to a button shows its full bar, which stack's popover is open, and whether the
// panel of a floating dock is being dragged. Lives as long as its panel; never saved.
class DockPanelPresentation {
public:
    explicit DockPanelPresentation(bool isExpanded);
    DockPanelPresentation(const DockPanelPresentation&) = delete;
    DockPanelPresentation& operator=(const DockPanelPresentation&) = delete;

    // Collapsing always closes the open stack popover; nothing happens when already collapsed.
    void collapse();
    // Leaves the open stack popover alone; nothing happens when already expanded.
    void expand();
    void toggleExpansion();

    // Each is announced at every assignment, equal or not; observers filter what they need.
    Published<bool> isExpanded{false};
    Published<std::optional<Uuid>> openFolderItemID;
    Published<bool> isBeingDragged{false};
};

} // namespace korvane
