/*
 * Resolves the icon's image and, from the first refresh() on, holds one subscription to the
 * override store's revision that calls refresh() again.
 */
#include "Views/Widgets/LiveDockIcon.hpp"

#include <utility>

namespace korvane {

LiveDockIcon::LiveDockIcon(Url url, double size, bool isRunning, AppIconOverrideStore& iconOverrides)
    : url(std::move(url)), size(size), isRunning(isRunning), iconOverrides(iconOverrides) {}

void LiveDockIcon::refresh() {
    icon = item().resolvedIcon();
    if (!overrideChanges_.isActive()) {
        overrideChanges_ = iconOverrides.revision.sinkChanges([this](std::int64_t) { refresh(); });
    }
}

} // namespace korvane
