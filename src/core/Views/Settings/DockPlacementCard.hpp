#pragma once

#include "Models/DockConfiguration.hpp"
#include "Services/ScreenMonitor.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The "Placement" and "Display" cards of the dock editor: floating or pinned, the edge, a
// floating dock's orientation, and the display the dock belongs to.
struct DockPlacementCard {
    static constexpr std::string_view title = "Placement";
    static constexpr std::string_view floatTitle = "Float anywhere";
    static constexpr std::string_view floatHelp =
        "Drag the dock anywhere. It stays floating, including near a screen edge.";
    static constexpr std::string_view edgeTitle = "Screen Edge";
    static constexpr std::string_view edgeHelp =
        "Where a pinned dock sits, and the edge a floating dock hides toward.";
    static constexpr std::string_view orientationTitle = "Orientation";

    static constexpr std::string_view displayTitle = "Display";
    static constexpr std::string_view screenTitle = "Assigned Screen";
    static constexpr std::string_view screenHelp =
        "Hides when that display is unplugged and returns to the same spot when it comes back.";
    static constexpr std::string_view mainScreenTitle = "Main Screen";

    // One entry of the "Assigned Screen" picker: no value stands for the main screen.
    struct ScreenEntry {
        std::optional<std::string> screenUUID;
        std::string title;
        bool operator==(const ScreenEntry&) const = default;
    };

    // The rows of the Placement card, top to bottom; "Orientation" only for a floating dock.
    static std::vector<std::string_view> rows(const DockConfiguration& draft);
    // "Main Screen", then every connected display by identifier text (so display 10 comes before
    // display 2), titled with the screen's name, or with the identifier when there is no screen.
    static std::vector<ScreenEntry> screenEntries(const ScreenMonitor& monitor);
    // The entry marked for the draft; none for a display that is not connected.
    static std::optional<std::size_t> selectedScreenEntry(const std::vector<ScreenEntry>& entries,
                                                          const DockConfiguration& draft);
};

} // namespace korvane
