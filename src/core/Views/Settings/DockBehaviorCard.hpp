#pragma once

#include "Models/DockConfiguration.hpp"
#include "Views/Settings/SliderReadout.hpp"

#include <string_view>
#include <vector>

namespace korvane {

// The "Behavior" card of the dock editor: auto-hide and its delay, the desktop, full screen and
// Spaces.
struct DockBehaviorCard {
    static constexpr std::string_view title = "Behavior";
    static constexpr std::string_view autoHideTitle = "Auto-hide";
    static constexpr std::string_view autoHideHelp =
        "Stays out on an empty desktop. Hides while another app is in "
        "front, and comes back when the pointer rests on the edge.";
    static constexpr std::string_view hideDelayTitle = "Hide Delay";
    static constexpr SliderRange hideDelayRange{0.1, 2.0, 0.1};
    static constexpr std::string_view stayVisibleTitle = "Stay visible on desktop";
    static constexpr std::string_view stayVisibleHelp =
        "Keeps the dock out when you are on the desktop. It still hides while another app is in front.";
    static constexpr std::string_view fullScreenTitle = "Fullscreen";
    static constexpr std::string_view fullScreenHelp =
        "Hide on Fullscreen tucks the dock away while an app owns "
        "the screen. Always Visible draws it on top of that app.";
    static constexpr std::string_view allSpacesTitle = "Show on all Spaces";
    static constexpr std::string_view allSpacesHelp =
        "On follows you to every desktop. Off stays on the Space where you placed this dock.";

    // The rows top to bottom; the delay and the desktop switch only while auto-hide is on.
    static std::vector<std::string_view> rows(const DockConfiguration& draft);
    static std::string hideDelayReadout(const DockConfiguration& draft) {
        return SliderReadout::seconds(draft.behavior.autoHideDelay);
    }
};

} // namespace korvane
