#include "Views/Widgets/LiveDockWidgetView.hpp"

#include "Views/DockWidgetTile.hpp"

#include <algorithm>

namespace korvane {
namespace {

// Icons sit a little inside their cell so that the running dot fits below them.
constexpr double iconRatio = 0.78;
// Half the dock's spacing, but never touching.
constexpr double gapRatio = 0.5;
constexpr double minimumGap = 2;
constexpr double emptySymbolRatio = 0.42;

} // namespace

DockItem LiveDockWidgetView::Icon::item() const {
    return DockItem(DockItem::Kind::app(url), std::nullopt, std::nullopt);
}

LiveDockWidgetView::LiveDockWidgetView(DockStyle style, Orientation orientation, SystemDockReader& systemDock,
                                       RunningAppsMonitor& runningApps)
    : style(std::move(style)), orientation(orientation), systemDock_(systemDock), runningApps_(runningApps) {}

void LiveDockWidgetView::appear() {
    systemDock_.refresh();
}

double LiveDockWidgetView::gap() const {
    return std::max(style.resolvedIconSpacing() * gapRatio, minimumGap);
}

double LiveDockWidgetView::iconSize() const {
    return style.resolvedIconSize() * iconRatio;
}

bool LiveDockWidgetView::isRunning(const Url& url) const {
    const auto& running = *runningApps_.runningBundleURLs;
    return running.contains(url.standardized()) || running.contains(url);
}

std::vector<LiveDockWidgetView::Icon> LiveDockWidgetView::icons() const {
    std::vector<Icon> list;
    for (const auto& url : apps()) {
        list.push_back({url, iconSize(), isRunning(url)});
    }
    return list;
}

double LiveDockWidgetView::emptySymbolSize() const {
    return style.resolvedIconSize() * emptySymbolRatio;
}

Color LiveDockWidgetView::labelColor() const {
    return DockWidgetTile::labelColor(style);
}

Color LiveDockWidgetView::dotColor() const {
    return DockWidgetTile::primaryColor(style);
}

double LiveDockWidgetView::rowLength() const {
    const auto count = static_cast<double>(apps().size());
    return count == 0 ? 0 : count * iconSize() + (count - 1) * gap();
}

std::string LiveDockWidgetView::accessibilityLabel() const {
    return "Live Dock, " + std::to_string(apps().size()) + " apps from the macOS Dock";
}

} // namespace korvane
