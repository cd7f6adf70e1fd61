#include "Views/DockWidgetTile.hpp"

#include "Foundation/Rounding.hpp"
#include "Platform/Platform.hpp"
#include "Views/ThemeColorScheme.hpp"

#include <algorithm>

namespace korvane {
namespace {

// A tile's margin grows with the icon but never vanishes on tiny icons.
constexpr double insetRatio = 0.09;
constexpr double minimumInset = 2;
// Tiles are a little less round than an icon of the same size would look.
constexpr double cornerRatio = 0.28;

} // namespace

Color DockWidgetTile::labelColor(const DockStyle& style) {
    if (auto label = style.palette().label) {
        return *label;
    }
    return primaryColor(style);
}

Color DockWidgetTile::primaryColor(const DockStyle& style) {
    return ThemeColorScheme(style.palette().prefersDarkContent)
        .labelColor(Platform::current().systemAppearance().labelColor());
}

double DockWidgetTile::contentInset(const DockStyle& style) {
    return std::max(minimumInset, nearest(style.resolvedIconSize() * insetRatio));
}

double DockWidgetTile::cornerRadius(const DockStyle& style) {
    return std::min(style.resolvedIconSize() * cornerRatio, style.chromeCornerRadius());
}

} // namespace korvane
