/*
 * Lists the behaviour rows for a draft; they depend only on its auto-hide switch, so toggling that
 * changes the list.
 */
#include "Views/Settings/DockBehaviorCard.hpp"

namespace korvane {

std::vector<std::string_view> DockBehaviorCard::rows(const DockConfiguration& draft) {
    std::vector<std::string_view> rows{autoHideTitle};
    if (draft.behavior.autoHide) {
        rows.push_back(hideDelayTitle);
        rows.push_back(stayVisibleTitle);
    }
    rows.push_back(fullScreenTitle);
    rows.push_back(allSpacesTitle);
    return rows;
}

} // namespace korvane
