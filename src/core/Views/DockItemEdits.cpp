/*
 * Edits a dock's item list by copying the dock's record, changing the copy and handing it to
 * updateDock. Nothing in the registry changes before that last call, so an early return leaves the
 * stored dock as it was. When the dock is no longer listed, appending and removing log an error,
 * while replacing gives up silently.
 */
#include "Views/DockItemEdits.hpp"

#include "Foundation/Logger.hpp"
#include "Services/DockRegistry.hpp"

#include <algorithm>

namespace korvane {
namespace {

// Hands back a copy, so callers hold no iterator into the registry's list while updateDock runs.
std::optional<DockConfiguration> currentRecord(const DockRegistry& registry, const Uuid& id) {
    const auto& docks = *registry.docks;
    const auto it = std::find_if(docks.begin(), docks.end(), [&](const auto& d) { return d.id() == id; });
    if (it == docks.end()) {
        return std::nullopt;
    }
    return *it;
}

} // namespace

// The registry is held by pointer and not owned, so it must outlive this object and its copies.
DockItemEdits::DockItemEdits(DockRegistry& registry, Uuid dockID, std::string dockName)
    : registry_(&registry), dockID_(dockID), dockName_(std::move(dockName)) {}

void DockItemEdits::appendItem(const DockItem& item) const {
    auto dock = currentRecord(*registry_, dockID_);
    if (!dock) {
        Logger::dock().error("Cannot append item — dock %s missing from registry.", dockID_.uuidString());
        return;
    }
    dock->items.push_back(item);
    registry_->updateDock(*dock);
}

void DockItemEdits::replacePinnedItem(const DockItem& item) const {
    auto dock = currentRecord(*registry_, dockID_);
    if (!dock) {
        return;
    }
    const auto it = std::find_if(dock->items.begin(), dock->items.end(),
                                 [&](const DockItem& i) { return i.id() == item.id(); });
    // An item removed in the meantime is not brought back by a late replacement, and nothing is
    // saved.
    if (it == dock->items.end()) {
        return;
    }
    *it = item;
    registry_->updateDock(*dock);
}

void DockItemEdits::removePinnedItem(const Uuid& id) const {
    auto dock = currentRecord(*registry_, dockID_);
    if (!dock) {
        Logger::dock().error("Cannot remove item — dock %s missing from registry.", dockID_.uuidString());
        return;
    }
    std::erase_if(dock->items, [&](const DockItem& i) { return i.id() == id; });
    registry_->updateDock(*dock);
    Logger::dock().info("Removed item from dock '%{public}s'.", dockName_);
}

void DockItemEdits::removeRow(const DockDisplayItems::Row& row) const {
    if (const auto id = row.pinnedItemID()) {
        removePinnedItem(*id);
    }
}

} // namespace korvane
