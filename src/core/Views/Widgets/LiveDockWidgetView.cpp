/*
 * Mirrors the system Dock's list as icon objects and works out where they lie in the tile. Changes
 * of the list reach syncIcons(), which rebuilds icons_; changes of the running set only update the
 * flags of the icons already there. The geometry counts apps() while tooltips read icons_, so both
 * must keep the same length and order for an index from iconAt() to fit either.
 */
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
                                       RunningAppsMonitor& runningApps, AppIconOverrideStore& iconOverrides)
    : style(std::move(style))
    , orientation(orientation)
    , systemDock_(systemDock)
    , runningApps_(runningApps)
    , iconOverrides_(iconOverrides)
    , appsChanges_(
          systemDock_.persistentAppURLs.sink([this](const std::vector<Url>& apps) { syncIcons(apps); }))
    , runningChanges_(runningApps_.runningBundleURLs.sinkChanges([this](const auto&) {
        // Only the flags change here; the icon objects and their images stay.
        for (const auto& icon : icons_) {
            icon->isRunning = isRunning(icon->url);
        }
    })) {}

// The flag is set before the list is read again, so that an icon which joins during
// systemDock_.refresh() is resolved by syncIcons(). Icons made before this point have no image yet
// and are resolved by the loop.
void LiveDockWidgetView::appear() {
    hasAppeared_ = true;
    for (const auto& icon : icons_) {
        icon->refresh();
    }
    systemDock_.refresh();
}

void LiveDockWidgetView::syncIcons(const std::vector<Url>& apps) {
    std::vector<std::unique_ptr<LiveDockIcon>> synced;
    synced.reserve(apps.size());
    for (const Url& url : apps) {
        // A kept icon is moved out of icons_, which leaves a null slot behind; the null test skips
        // it. A URL listed twice therefore takes the old icon once and gets a new one for its
        // second entry.
        const auto kept = std::find_if(icons_.begin(), icons_.end(),
                                       [&url](const auto& icon) { return icon && icon->url == url; });
        if (kept != icons_.end()) {
            synced.push_back(std::move(*kept));
            continue;
        }
        synced.push_back(std::make_unique<LiveDockIcon>(url, iconSize(), isRunning(url), iconOverrides_));
        if (hasAppeared_) {
            synced.back()->refresh();
        }
    }
    icons_ = std::move(synced);
}

std::optional<LiveDockWidgetView::EmptyState> LiveDockWidgetView::emptyState() const {
    if (!apps().empty()) {
        return std::nullopt;
    }
    return EmptyState{style.resolvedIconSize() * emptySymbolRatio, DockWidgetTile::labelColor(style)};
}

double LiveDockWidgetView::gap() const {
    // A spacing of 8 gives a gap of 4; a spacing of 2 would give 1 and is raised to 2.
    return std::max(style.resolvedIconSpacing() * gapRatio, minimumGap);
}

double LiveDockWidgetView::iconSize() const {
    return style.resolvedIconSize() * iconRatio;
}

bool LiveDockWidgetView::isRunning(const Url& url) const {
    // The set may hold a URL in either form, so both are looked up.
    const auto& running = *runningApps_.runningBundleURLs;
    return running.contains(url.standardized()) || running.contains(url);
}

Color LiveDockWidgetView::dotColor() const {
    return DockWidgetTile::primaryColor(style);
}

double LiveDockWidgetView::iconBlockHeight() const {
    return iconSize() + dotSpacing + dotDiameter;
}

double LiveDockWidgetView::rowLength() const {
    const auto count = static_cast<double>(apps().size());
    // Without the test for zero, an empty list would give a length of minus one gap.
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
        // With icons of 39, a gap of 4 and three applications in a row, the length is 125 and the
        // icons start at -62.5, -19.5 and 23.5 from the centre.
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
    if (emptyState()) {
        return DockWidgetTooltip::Tip{EmptyState::tooltip, bounds};
    }
    const auto index = iconAt(bounds, point);
    if (!index) {
        return std::nullopt;
    }
    return DockWidgetTooltip::Tip{icons_[*index]->tooltip(), iconFrames(bounds)[*index]};
}

std::string LiveDockWidgetView::accessibilityLabel() const {
    return "Live Dock, " + std::to_string(apps().size()) + " apps from the macOS Dock";
}

} // namespace korvane
