#include "Views/Widgets/TileIcons.hpp"

#include <algorithm>
#include <utility>

namespace korvane {
namespace {

// Items made afresh for each record differ in identity only; what they are and their own icon
// decide what they show.
bool sameIcons(const std::vector<DockItem>& a, const std::vector<DockItem>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const DockItem& x, const DockItem& y) {
        return x.kind == y.kind && x.customIconData == y.customIconData;
    });
}

} // namespace

TileIcons::TileIcons(AppIconOverrideStore& overrides)
    : overrideChanges_(overrides.revision.sinkChanges([this](std::int64_t) { resolve(); })) {}

void TileIcons::appear(std::vector<DockItem> items) {
    items_ = std::move(items);
    resolve();
}

void TileIcons::show(std::vector<DockItem> items) {
    if (sameIcons(items, items_)) {
        return;
    }
    items_ = std::move(items);
    resolve();
}

Image TileIcons::icon(std::size_t index) const {
    return index < icons_.size() ? icons_[index] : Image();
}

void TileIcons::resolve() {
    icons_.clear();
    for (const DockItem& item : items_) {
        icons_.push_back(item.resolvedIcon());
    }
}

} // namespace korvane
