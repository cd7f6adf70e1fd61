/*
 * Each change is made on a copy of the list that is then assigned back whole, so `notices` takes
 * it as one assignment.
 */
#include "Services/DockSafetyNoticeCenter.hpp"

#include <algorithm>

namespace korvane {

void DockSafetyNoticeCenter::post(const std::vector<Notice>& newNotices) {
    if (newNotices.empty()) {
        return;
    }
    auto list = *notices;
    list.insert(list.end(), newNotices.begin(), newNotices.end());
    notices = std::move(list);
}

void DockSafetyNoticeCenter::dismiss(const Notice& notice) {
    auto list = *notices;
    std::erase(list, notice);
    notices = std::move(list);
}

} // namespace korvane
