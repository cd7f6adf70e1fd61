#include "Views/Settings/DockDraftMerge.hpp"

#include <algorithm>

namespace korvane {
namespace {

// Takes the edited value of each listed member that the editor changed.
template <class Record, class... Members>
void takeEdits(const Record& base, const Record& edited, Record& result, Members... members) {
    ((result.*members = edited.*members != base.*members ? edited.*members : result.*members), ...);
}

const DockItem* findItem(const std::vector<DockItem>& items, const Uuid& id) {
    const auto it = std::find_if(items.begin(), items.end(), [&](const DockItem& i) { return i.id() == id; });
    return it == items.end() ? nullptr : &*it;
}

std::vector<DockItem> mergeItems(const std::vector<DockItem>& base, const std::vector<DockItem>& edited,
                                 const std::vector<DockItem>& current) {
    if (edited == base) {
        return current;
    }
    std::vector<DockItem> result;
    for (const DockItem& item : current) {
        const DockItem* before = findItem(base, item.id());
        const DockItem* after = findItem(edited, item.id());
        if (before != nullptr && after == nullptr) {
            continue; // removed in the editor
        }
        result.push_back(before != nullptr && after != nullptr && *after != *before ? *after : item);
    }
    for (const DockItem& item : edited) {
        if (findItem(base, item.id()) == nullptr && findItem(current, item.id()) == nullptr) {
            result.push_back(item); // added in the editor
        }
    }
    return result;
}

} // namespace

DockConfiguration DockDraftMerge::rebase(const DockConfiguration& base, const DockConfiguration& edited,
                                         const DockConfiguration& current) {
    using C = DockConfiguration;
    DockConfiguration result = current;
    takeEdits(base, edited, result, &C::name, &C::screenUUID, &C::frame, &C::dockEdge, &C::orientation,
              &C::isFloating, &C::floatingAnchor, &C::showOnAllSpaces, &C::showUnpinnedRunningApps);
    using B = DockBehavior;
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
    copy.modifiedAt = b.modifiedAt;
    return copy == b;
}

} // namespace korvane
