#pragma once

#include "Foundation/NotificationCenter.hpp"
#include "Platform/Screens.hpp"

namespace korvane {

// Displays a test can attach, detach and rearrange; each change posts the screen-parameters
// notification, as the platform does.
class SimScreens : public Screens {
public:
    explicit SimScreens(NotificationCenter& notifications);

    std::vector<Screen> screens() const override { return screens_; }
    std::optional<Screen> mainScreen() const override;
    std::uint32_t mainDisplayId() const override { return mainDisplayId_; }
    bool hasMenuBar() const override { return hasMenuBar_; }
    void setHasMenuBar(bool hasMenuBar) { hasMenuBar_ = hasMenuBar; }

    // A display with the given number and frame; its visible frame leaves a 25-point menu bar on
    // the first display.
    static Screen makeScreen(std::uint32_t displayNumber, Rect frame, std::string name = "Display");

    // Replaces the whole arrangement and posts the change.
    void setScreens(std::vector<Screen> screens);
    void setMainDisplayId(std::uint32_t id) { mainDisplayId_ = id; }
    void setMainScreenIndex(std::size_t index) { mainIndex_ = index; }

private:
    NotificationCenter& notifications_;
    std::vector<Screen> screens_;
    std::uint32_t mainDisplayId_ = 1;
    bool hasMenuBar_ = true;
    std::size_t mainIndex_ = 0;
};

} // namespace korvane
