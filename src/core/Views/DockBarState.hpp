#pragma once

#include "Foundation/Cancellable.hpp"
#include "Models/DockItem.hpp"
#include "Views/DockBarMotion.hpp"
#include "Views/DockItemDragToRemoveModifier.hpp"
#include "Views/DockItemView.hpp"
#include "Views/HoverTooltipTimer.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class AppIconOverrideStore;

// The dock bar's view state for the life of its panel. Every new record of the dock makes a new
// bar view, but this state stays: hover, the pending preview and the bar's animations, and each
// row's cell state and drag under the row's stable identifier, so a relayout (one comes with every
// application activation) never cancels a drag, a tooltip, a bounce or a slide in progress.
class DockBarState : public std::enable_shared_from_this<DockBarState> {
public:
    struct Row {
        std::shared_ptr<DockItemView::State> cell = std::make_shared<DockItemView::State>();
        DockItemDragToRemoveModifier drag{DockEdge::bottom, false, {}};
        // Lets the row be pulled out of a dock on `edge`; a drag in progress carries on.
        void dockDragToRemove(DockEdge edge, bool enabled, std::function<void()> onRemove);
        // The item the row showed last; a changed item resolves its icon again.
        std::optional<DockItem> item;
    };

    // Follows the custom-icon store: every change of its revision resolves the rows' icons again.
    static std::shared_ptr<DockBarState> make(AppIconOverrideStore& iconOverrides);

    std::optional<std::string> hoveredItemID;
    bool isDropTargeted = false;
    std::optional<std::string> dropTargetRowID;
    Cancellable previewHoverTask;
    // When the collapse button's tooltip shows: after the rest an item's waits.
    HoverTooltipTimer collapseTooltip;
    std::map<std::string, Row> rows;
    // Rows sliding after the list changed, the content fading in after a collapse or expansion.
    DockBarMotion motion;
    // Whether the bar has logged that the dock holds more items than it shows.
    bool reportedHiddenItems = false;

    // The widget's request to be drawn again; called when something changes on its own (a delay
    // ends, an icon is resolved).
    void setNeedsDisplayHandler(std::function<void()> handler) { onNeedsDisplay_ = std::move(handler); }
    void needsDisplay() const;
    // A request that does nothing once this state has gone.
    std::function<void()> needsDisplayLater() const;

    // The row's state, created on first use.
    Row& row(const std::string& id) { return rows[id]; }
    // Forgets the rows whose identifiers are not listed; their delays end with them.
    void keepOnly(const std::vector<std::string>& ids);

private:
    DockBarState() = default;

    std::function<void()> onNeedsDisplay_;
    Cancellable revisionObserver_;
};

} // namespace korvane
