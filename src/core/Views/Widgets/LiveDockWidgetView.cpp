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

LiveDockWidgetView::LiveDockWidgetView(DockStyle style, Orientation orientation, SystemDockReader& systemDock,
                                       RunningAppsMonitor& runningApps)
    : style(std::move(style)), orientation(orientation), systemDock_(systemDock), runningApps_(runningApps) {}

void LiveDockWidgetView::appear() {
    systemDock_.refresh();
    if (!icons_) {
        icons_ = std::make_unique<TileIcons>(AppIconOverrideStore::shared());
    }
    icons_->appear(items());
    // The list is announced at every refresh, changed or not.
    appsChanges_ =
        systemDock_.persistentAppURLs.sinkChanges([this](const std::vector<Url>&) { icons_->show(items()); });
}

std::vector<DockItem> LiveDockWidgetView::items() const {
    std::vector<DockItem> list;
    for (const LiveDockIcon& icon : icons()) {
        list.push_back(icon.item());
    }
    return list;
}

Image LiveDockWidgetView::icon(std::size_t index) const {
    return icons_ ? icons_->icon(index) : Image();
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

std::vector<LiveDockIcon> LiveDockWidgetView::icons() const {
    std::vector<LiveDockIcon> list;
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

double LiveDockWidgetView::iconBlockHeight() const {
    return iconSize() + dotSpacing + dotDiameter;
}

double LiveDockWidgetView::rowLength() const {
    const auto count = static_cast<double>(apps().size());
    return count == 0 ? 0 : count * blockLength() + (count - 1) * gap();
}

double LiveDockWidgetView::blockLength() const {
    return orientation == Orientation::vertical ? iconBlockHeight() : iconSize();
}

std::vector<Rect> LiveDockWidgetView::iconFrames(const Rect& bounds) const {
    const double icon = iconSize();
    const bool vertical = orientation == Orientation::vertical;
    const Point centre = bounds.center();
    const double length = rowLength();
    std::vector<Rect> frames;
    for (std::size_t i = 0; i < apps().size(); ++i) {
        const double along = -length / 2 + static_cast<double>(i) * (blockLength() + gap());
        frames.push_back(vertical ? Rect(centre.x - icon / 2, centre.y + along, icon, icon)
                                  : Rect(centre.x + along, centre.y - iconBlockHeight() / 2, icon, icon));
    }
    return frames;
}

std::optional<std::size_t> LiveDockWidgetView::iconAt(const Rect& bounds, Point point) const {
    const auto frames = iconFrames(bounds);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].contains(point)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<DockWidgetTooltip::Tip> LiveDockWidgetView::tooltipAt(const Rect& bounds, Point point) const {
    if (showsEmptyState()) {
        return DockWidgetTooltip::Tip{emptyTooltip, bounds};
    }
    const auto index = iconAt(bounds, point);
    if (!index) {
        return std::nullopt;
    }
    return DockWidgetTooltip::Tip{icons()[*index].tooltip(), iconFrames(bounds)[*index]};
}

std::string LiveDockWidgetView::accessibilityLabel() const {
    return "Live Dock, " + std::to_string(apps().size()) + " apps from the macOS Dock";
}

} // namespace korvane
