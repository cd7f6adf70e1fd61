#pragma once

#include "Foundation/Published.hpp"
#include "Services/SystemDockReplacer.hpp"

#include <vector>

namespace korvane {

// The safety notices the system-Dock restorer reports at launch (the watchdog brought back a Dock
// left hidden, for one), kept for whichever view wants to show them. Main loop only.
class DockSafetyNoticeCenter {
public:
    using Notice = SystemDockReplacer::SafetyNotice;

    DockSafetyNoticeCenter() = default;
    DockSafetyNoticeCenter(const DockSafetyNoticeCenter&) = delete;
    DockSafetyNoticeCenter& operator=(const DockSafetyNoticeCenter&) = delete;

    // Appends the notices in their order; an empty list announces nothing.
    void post(const std::vector<Notice>& notices);
    // Removes every notice equal to `notice`; the list is announced even when nothing matched.
    void dismiss(const Notice& notice);

    // In posting order; the same notice may appear more than once.
    Published<std::vector<Notice>> notices;
};

} // namespace korvane
