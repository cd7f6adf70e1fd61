/*
 * Sizes a widget's tile, describes its hover highlight and builds the view that matches the
 * widget's tag. The span in icon cells feeds the tile's size, and widgetContent() hands each view
 * the style together with the services its kind needs. The shelf and pet views also receive the
 * update handler, through which item changes travel back to the owner.
 */
#include "Views/Widgets/DockWidgetView.hpp"

#include "Platform/Platform.hpp"
#include "Views/DockWidgetTile.hpp"

#include <algorithm>

namespace korvane {
namespace {

// Just enough to show which tile the pointer is on without hiding the tile's content.
constexpr double hoverOpacity = 0.06;
constexpr double hoverDuration = 0.15;

} // namespace

// The system Dock reader is kept by reference, so it must outlive this object.
DockWidgetView::DockWidgetView(DockItem item, DockWidget widget, DockStyle style, Orientation orientation,
                               DockEdge edge, bool isHovered, UpdateHandler onUpdate,
                               const SystemDockReader& systemDock)
    : item(std::move(item))
    , widget(std::move(widget))
    , style(std::move(style))
    , orientation(orientation)
    , edge(edge)
    , isHovered(isHovered)
    , onUpdate(std::move(onUpdate))
    , systemDock_(systemDock) {}

double DockWidgetView::mainAxisSpan() const {
    if (widget.tag() == DockWidget::Tag::liveDock) {
        const auto count = systemDock_.persistentAppURLs->size();
        // An empty list still takes one cell, so the tile never shrinks to zero length.
        return count == 0 ? 1.0 : static_cast<double>(count);
    }
    return widget.mainAxisSpan();
}

// The span stretches only the side along the dock. Horizontally, a span of 3 at icon size 48 gives
// 144 by 48; vertically, the length counts in icon cell heights, while the width stays the icon
// size.
Size DockWidgetView::tileSize() const {
    const double s = style.resolvedIconSize();
    if (orientation == Orientation::vertical) {
        return {s, mainAxisSpan() * style.iconCellHeight()};
    }
    return {mainAxisSpan() * s, s};
}

DockWidgetView::HoverHighlight DockWidgetView::hoverHighlight() const {
    return {DockWidgetTile::shape(style), DockWidgetTile::primaryColor(style), isHovered ? hoverOpacity : 0,
            reduceMotion ? 0 : hoverDuration};
}

// Each call builds a new view that the caller owns. The clock and pet cases dereference their
// configuration without a check, relying on the tag to guarantee that it is present.
DockWidgetView::Content DockWidgetView::widgetContent(const Environment& environment) const {
    switch (widget.tag()) {
    case DockWidget::Tag::clock:
        return std::make_unique<ClockWidgetView>(*widget.clockConfiguration(), style, environment.loop);
    case DockWidget::Tag::shelf: {
        auto shelf = std::make_unique<ShelfWidgetView>(item, style, edge, onUpdate, currentItem);
        // Set after construction because the constructor does not take it; the shelf gets the
        // value held at this moment.
        shelf->reduceMotion = reduceMotion;
        return shelf;
    }
    case DockWidget::Tag::spaceIndicator:
        return std::make_unique<SpaceIndicatorWidgetView>(style, orientation, environment.spaces,
                                                          environment.runningApps);
    case DockWidget::Tag::liveDock:
        return std::make_unique<LiveDockWidgetView>(style, orientation, environment.systemDock,
                                                    environment.runningApps, environment.iconOverrides);
    case DockWidget::Tag::pet:
        return std::make_unique<MochlingWidgetView>(item, *widget.petConfiguration(), style, onUpdate,
                                                    environment.pets, environment.loop);
    }
    // Reached only if the tag matches none of the cases; the space indicator then stands in, as it
    // needs no configuration.
    return std::make_unique<SpaceIndicatorWidgetView>(style, orientation, environment.spaces,
                                                      environment.runningApps);
}

ShelfWidgetView::CurrentItem DockWidgetView::registryLookup(const DockRegistry& registry, Uuid dockID,
                                                            Uuid itemID) {
    // The identifiers are captured by value but the registry by reference, so the registry must
    // outlive the returned function. Searching at each call picks up later edits, and the result
    // is a copy of the item, or nothing once the dock or the item is gone.
    return [&registry, dockID, itemID]() -> std::optional<DockItem> {
        const auto& docks = *registry.docks;
        const auto dock =
            std::find_if(docks.begin(), docks.end(), [&](const auto& d) { return d.id() == dockID; });
        if (dock == docks.end()) {
            return std::nullopt;
        }
        const auto& items = dock->items;
        const auto found =
            std::find_if(items.begin(), items.end(), [&](const DockItem& i) { return i.id() == itemID; });
        return found == items.end() ? std::nullopt : std::optional(*found);
    };
}

} // namespace korvane
