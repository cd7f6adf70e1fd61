#include "Views/Widgets/DockWidgetTileBackground.hpp"

#include "Views/DockWidgetTile.hpp"

namespace korvane {

namespace {

double between(double plain, double lit, double highlight) {
    return plain * (1 - highlight) + lit * highlight; // exact at both ends
}

} // namespace

DockWidgetTileBackground::Layers DockWidgetTileBackground::body() const {
    return body(isHighlighted ? 1 : 0);
}

DockWidgetTileBackground::Layers DockWidgetTileBackground::body(double highlight) const {
    // Highlighted, the plate is clearly lit and ringed, so a drop target is unmistakable.
    const Color accent = style.palette().accent;
    return {
        DockWidgetTile::shape(style),
        {accent, between(0.1, 0.22, highlight)},
        {accent, between(0.18, 0.8, highlight), between(0.5, 1.5, highlight)},
    };
}

} // namespace korvane
