#include "Views/Widgets/DockWidgetTileBackground.hpp"

#include "Views/DockWidgetTile.hpp"

namespace korvane {

DockWidgetTileBackground::Layers DockWidgetTileBackground::body() const {
    // Highlighted, the plate is clearly lit and ringed, so a drop target is unmistakable.
    const Color accent = style.palette().accent;
    return {
        DockWidgetTile::shape(style),
        {accent, isHighlighted ? 0.22 : 0.1},
        {accent, isHighlighted ? 0.8 : 0.18, isHighlighted ? 1.5 : 0.5},
    };
}

} // namespace korvane
