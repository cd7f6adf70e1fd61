/*
 * Carries an editor's changes over to a configuration that may have changed since editing began.
 * It compares the edited draft with the base it started from, and applies only the differences to
 * the current state. Plain members are merged one by one, items by their id. Where both sides
 * changed the same member, the editor's value wins.
 */
#include "Views/Settings/DockDraftMerge.hpp"

#include <unordered_map>

namespace korvane {
namespace {

// Takes the edited value of each listed member that the editor changed.
template <class Record, class... Members>
void takeEdits(const Record& base, const Record& edited, Record& result, Members... members) {
    ((result.*members = edited.*members != base.*members ? edited.*members : result.*members), ...);
}

// The items of a list by id, the first of each id as a search from the front finds it; looked up
// in constant time, so merging a dock of many thousands of items stays linear.
class ItemsByID {
public:
    explicit ItemsByID(const std::vector<DockItem>& items) {
        index_.reserve(items.size());
        for (const DockItem& item : items) {
            // `emplace` leaves an id that is already present alone, which keeps the first. The
            // pointers lead into `items`, so that list must outlive the index and stay unmodified.
            index_.emplace(item.id(), &item);
        }
    }
    const DockItem* find(const Uuid& id) const {
        const auto found = index_.find(id);
        return found == index_.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<Uuid, const DockItem*> index_;
};

// Keeps the order of `current` and appends the editor's additions. With base {A, B}, edited {A',
// C} and current {B, A, D}, B is dropped, A becomes A', D stays and C goes last: {A', D, C}.
std::vector<DockItem> mergeItems(const std::vector<DockItem>& base, const std::vector<DockItem>& edited,
                                 const std::vector<DockItem>& current) {
    if (edited == base) {
        return current;
    }
    const ItemsByID baseItems(base);
    const ItemsByID editedItems(edited);
    const ItemsByID currentItems(current);
    std::vector<DockItem> result;
    for (const DockItem& item : current) {
        const DockItem* before = baseItems.find(item.id());
        const DockItem* after = editedItems.find(item.id());
        if (before != nullptr && after == nullptr) {
            continue; // removed in the editor
        }
        result.push_back(before != nullptr && after != nullptr && *after != *before ? *after : item);
    }
    for (const DockItem& item : edited) {
        // An item that is in base but gone from current was removed elsewhere and is not brought
        // back, even if the editor changed it.
        if (baseItems.find(item.id()) == nullptr && currentItems.find(item.id()) == nullptr) {
            result.push_back(item); // added in the editor
        }
    }
    return result;
}

} // namespace

DockConfiguration DockDraftMerge::rebase(const DockConfiguration& base, const DockConfiguration& edited,
                                         const DockConfiguration& current) {
    using C = DockConfiguration;
    // Starting from `current` lets members not listed below, such as `modifiedAt`, keep their
    // current value.
    DockConfiguration result = current;
    takeEdits(base, edited, result, &C::name, &C::screenUUID, &C::frame, &C::dockEdge, &C::orientation,
              &C::isFloating, &C::floatingAnchor, &C::showOnAllSpaces, &C::showUnpinnedRunningApps);
    using B = DockBehavior;
    // Merged member by member rather than as one value, so an edited delay does not undo a change
    // made elsewhere to another behaviour setting.
    takeEdits(base.behavior, edited.behavior, result.behavior, &B::autoHide, &B::autoHideDelay,
              &B::revealZoneDepth, &B::stayVisibleOnDesktop, &B::collapseMode, &B::expandTrigger,
              &B::fullScreenVisibility);
    using S = DockStyle;
    takeEdits(base.style, edited.style, result.style, &S::iconSize, &S::iconSpacing, &S::cornerRadius,
              &S::scale, &S::shape, &S::backgroundStyle, &S::backgroundMaterial, &S::backgroundAlpha,
              &S::colorThemeID, &S::tintColorHex, &S::showLabels, &S::magnification, &S::bounceOnLaunch,
              &S::showRunningIndicator);
    result.items = mergeItems(base.items, edited.items, current.items);
    return result;
}

bool DockDraftMerge::sameExceptModifiedAt(const DockConfiguration& a, const DockConfiguration& b) {
    DockConfiguration copy = a;
    // Levelling the timestamps on a copy leaves the comparison to decide on everything else.
    copy.modifiedAt = b.modifiedAt;
    return copy == b;
}

} // namespace korvane
