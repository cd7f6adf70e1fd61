#pragma once

#include "Foundation/Cancellable.hpp"
#include "Models/DockItem.hpp"
#include "Platform/Image.hpp"
#include "Services/AppIconOverrideStore.hpp"

#include <vector>

namespace korvane {

// The icons of the items a widget tile draws (the shelf's stacked files), kept so that drawing
// never asks the disk: resolved when the tile appears, when it shows other items, and again when
// an application's icon override changes.
class TileIcons {
public:
    explicit TileIcons(AppIconOverrideStore& overrides);
    TileIcons(const TileIcons&) = delete;
    TileIcons& operator=(const TileIcons&) = delete;

    // The tile came on screen showing `items`: their icons are resolved afresh.
    void appear(std::vector<DockItem> items);
    // The tile shows `items` now: resolved only where they differ from the items kept.
    void show(std::vector<DockItem> items);
    // The kept icon of the item at `index` of the items shown; an empty image past them.
    Image icon(std::size_t index) const;

private:
    void resolve();

    std::vector<DockItem> items_;
    std::vector<Image> icons_;
    Cancellable overrideChanges_;
};

} // namespace korvane
