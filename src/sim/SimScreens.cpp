/*
 * Starts with one display and lets a test replace the whole arrangement. The main index and main
 * display id are kept apart from the list and stay as they were when it is replaced.
 */
#include "SimScreens.hpp"

namespace korvane {

// The platform's menu bar is 24 points plus a hairline; docks and tests lay out against it.
constexpr double menuBarHeight = 25;

SimScreens::SimScreens(NotificationCenter& notifications) : notifications_(notifications) {
    screens_.push_back(makeScreen(1, Rect(0, 0, 1440, 900), "Built-in Display"));
}

std::optional<Screen> SimScreens::mainScreen() const {
    if (screens_.empty()) {
        return std::nullopt;
    }
    // An index left over from a larger arrangement falls back to the first screen.
    return screens_[mainIndex_ < screens_.size() ? mainIndex_ : 0];
}

Screen SimScreens::makeScreen(std::uint32_t displayNumber, Rect frame, std::string name) {
    Screen screen;
    screen.deviceDescription["NSScreenNumber"] = static_cast<std::int64_t>(displayNumber);
    screen.frame = frame;
    // The origin stays and only the height shrinks: 1440x900 leaves 1440x875.
    screen.visibleFrame = Rect(frame.minX(), frame.minY(), frame.width(), frame.height() - menuBarHeight);
    screen.localizedName = std::move(name);
    return screen;
}

void SimScreens::setScreens(std::vector<Screen> screens) {
    screens_ = std::move(screens);
    // Posted after the swap, so handlers that ask for the screens get the new ones.
    notifications_.post(screenParametersChangedNotification);
}

} // namespace korvane
