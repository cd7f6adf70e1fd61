#include "Views/Widgets/SpaceIndicatorWidgetView.hpp"

#include "Foundation/Rounding.hpp"
#include "Views/DockWidgetTile.hpp"

#include <algorithm>

namespace korvane {
namespace {

// A vertical dock's tile is narrower, so its Space text is a little smaller.
constexpr double horizontalFontRatio = 0.34;
constexpr double verticalFontRatio = 0.30;
constexpr double symbolRatio = 0.82;
constexpr double secondaryRatio = 0.72;
// Below this, text is no longer legible.
constexpr double minimumSize = 7;
constexpr double horizontalSpacingRatio = 0.1;
constexpr double verticalSpacing = 1;

} // namespace

SpaceIndicatorWidgetView::SpaceIndicatorWidgetView(DockStyle style, Orientation orientation,
                                                   SpaceMonitor& spaces, RunningAppsMonitor& runningApps)
    : style(std::move(style)), orientation(orientation), spaces_(spaces), runningApps_(runningApps) {}

void SpaceIndicatorWidgetView::appear() {
    spaces_.refresh();
}

std::string SpaceIndicatorWidgetView::spaceText() const {
    return std::to_string(*spaces_.activeSpaceNumber) + "/" + std::to_string(*spaces_.spaceCount);
}

int SpaceIndicatorWidgetView::runningAppCount() const {
    return static_cast<int>(runningApps_.runningBundleURLs->size());
}

double SpaceIndicatorWidgetView::primaryFontSize() const {
    const double ratio = orientation == Orientation::horizontal ? horizontalFontRatio : verticalFontRatio;
    return nearest(style.resolvedIconSize() * ratio);
}

double SpaceIndicatorWidgetView::symbolSize() const {
    return std::max(minimumSize, nearest(primaryFontSize() * symbolRatio));
}

double SpaceIndicatorWidgetView::secondaryFontSize() const {
    return std::max(minimumSize, nearest(primaryFontSize() * secondaryRatio));
}

Color SpaceIndicatorWidgetView::labelColor() const {
    return DockWidgetTile::labelColor(style);
}

double SpaceIndicatorWidgetView::readoutsSpacing() const {
    return stacksReadoutsVertically() ? verticalSpacing : style.resolvedIconSize() * horizontalSpacingRatio;
}

std::string SpaceIndicatorWidgetView::accessibilityLabel() const {
    return "Space " + std::to_string(*spaces_.activeSpaceNumber) + " of " +
           std::to_string(*spaces_.spaceCount) + ", " + std::to_string(runningAppCount()) + " apps running";
}

} // namespace korvane
