#include "Services/SystemWindow.hpp"

namespace korvane {

bool SystemWindow::operator==(const SystemWindow& other) const {
    return windowID == other.windowID && ownerPID == other.ownerPID && ownerBundleID == other.ownerBundleID &&
           ownerName == other.ownerName && title == other.title &&
           frame.standardized() == other.frame.standardized() && isOnScreen == other.isOnScreen &&
           isNormalWindow == other.isNormalWindow;
}

} // namespace korvane
