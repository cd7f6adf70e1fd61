/*
 * Defines equality and hashing of window records, both on the standardized frame, so a rectangle
 * written with negative sides matches its ordinary form.
 */
#include "Services/SystemWindow.hpp"

#include "Foundation/Hasher.hpp"

namespace korvane {

bool SystemWindow::operator==(const SystemWindow& other) const {
    return windowID == other.windowID && ownerPID == other.ownerPID && ownerBundleID == other.ownerBundleID &&
           ownerName == other.ownerName && title == other.title &&
           frame.standardized() == other.frame.standardized() && isOnScreen == other.isOnScreen &&
           isNormalWindow == other.isNormalWindow;
}

} // namespace korvane

// Leaves out isNormalWindow, which equality does compare: windows differing only there share a
// hash, and equal windows still hash alike.
std::size_t std::hash<korvane::SystemWindow>::operator()(const korvane::SystemWindow& value) const noexcept {
    const korvane::Rect frame = value.frame.standardized();
    return korvane::Hasher()
        .combine(value.windowID, value.ownerPID, value.ownerBundleID, value.ownerName, value.title,
                 frame.origin.x, frame.origin.y, frame.size.width, frame.size.height, value.isOnScreen)
        .finalize();
}
