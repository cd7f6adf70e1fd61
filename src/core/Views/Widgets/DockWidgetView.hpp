#pragma once

#include "Foundation/Color.hpp"
#include "Foundation/Geometry.hpp"
#include "Foundation/Scheduler.hpp"
#include "Models/DockItem.hpp"
#include "Models/DockStyle.hpp"
#include "Models/DockWidget.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/MochlingStore.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/SpaceMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "Utilities/DockEdgeLayout.hpp"
#include "Utilities/RoundedRectangle.hpp"
#include "Views/Widgets/ClockWidgetView.hpp"
#include "Views/Widgets/LiveDockWidgetView.hpp"
#include "Views/Widgets/MochlingWidgetView.hpp"
#include "Views/Widgets/ShelfWidgetView.hpp"
#include "Views/Widgets/SpaceIndicatorWidgetView.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace korvane {

// The host of one widget row of a dock: gives the widget a tile as long as its span in icon cells,
// picks the view for the widget's kind, lays a hover highlight over it and names it for
// accessibility. Keeps no state: the dock view makes it afresh at each redraw; what must survive
// a redraw lives in the widget views it makes (their tickers) or in shared services.
class DockWidgetView {
public:
    using UpdateHandler = std::function<void(const DockItem&)>;

    // The services the widget views read, as the dock panel provides them.
    struct Environment {
        Scheduler& loop;
        SystemDockReader& systemDock;
        RunningAppsMonitor& runningApps;
        SpaceMonitor& spaces;
        MochlingStore& pets;
        AppIconOverrideStore& iconOverrides;
    };

    // The widget's own view, one per kind.
    using Content = std::variant<std::unique_ptr<ClockWidgetView>, std::unique_ptr<ShelfWidgetView>,
                                 std::unique_ptr<SpaceIndicatorWidgetView>,
                                 std::unique_ptr<LiveDockWidgetView>, std::unique_ptr<MochlingWidgetView>>;

    // The highlight laid over the tile: the primary label colour, faint while hovered and fully
    // transparent otherwise, so hovering changes one opacity and never the tile's structure. It
    // takes no pointer events.
    struct HoverHighlight {
        RoundedRectangle shape;
        Color color;
        double opacity = 0;
        // Ease-out; 0 while reduce motion is on.
        double animationDuration = 0;
        bool operator==(const HoverHighlight&) const = default;
    };

    DockWidgetView(DockItem item, DockWidget widget, DockStyle style, Orientation orientation, DockEdge edge,
                   bool isHovered, UpdateHandler onUpdate, const SystemDockReader& systemDock);

    DockItem item;
    DockWidget widget;
    DockStyle style;
    Orientation orientation;
    DockEdge edge;
    bool isHovered;
    // Called by a widget that changed its item; the dock view saves it into the dock.
    UpdateHandler onUpdate;
    // The system's reduce-motion setting.
    bool reduceMotion = false;
    // The shelf builds its changes on the record this reads (see registryLookup()).
    ShelfWidgetView::CurrentItem currentItem;

    // Icon cells along the dock: the widget's own span, except the live Dock, which is as long as
    // the system Dock's list (one cell when it is empty).
    double mainAxisSpan() const;
    Size tileSize() const;
    HoverHighlight hoverHighlight() const;
    std::string accessibilityLabel() const { return widget.displayName(); }

    // The view for the widget's kind, built with what that kind needs.
    Content widgetContent(const Environment& environment) const;

    // Reads the item with `itemID` among the top-level items of the dock with `dockID`, as the
    // registry holds it at the moment of the call.
    static ShelfWidgetView::CurrentItem registryLookup(const DockRegistry& registry, Uuid dockID,
                                                       Uuid itemID);

private:
    const SystemDockReader& systemDock_;
};

} // namespace korvane
