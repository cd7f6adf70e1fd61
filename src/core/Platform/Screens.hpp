#pragma once

#include "Foundation/Geometry.hpp"
#include "Foundation/PropertyList.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// Posted on the default notification centre after displays are attached, detached, resized or
// rearranged.
inline constexpr const char* screenParametersChangedNotification =
    "NSApplicationDidChangeScreenParametersNotification";

// One display as the platform reports it. Frames are in the global space with a bottom-left
// origin. The device description keeps the platform's loose typing: "NSScreenNumber" may be
// missing or hold something other than a display number.
struct Screen {
    PropertyDictionary deviceDescription;
    Rect frame;
    Rect visibleFrame;
    double backingScaleFactor = 1;
    std::string localizedName;
    // The menu-bar areas left and right of a camera housing; absent on screens without one.
    std::optional<Rect> auxiliaryTopLeftArea;
    std::optional<Rect> auxiliaryTopRightArea;

    // The screen's name as the system shows it to the user.
    const std::string& displayName() const { return localizedName; }
    // The identifier dock records and window layouts store for this screen: "display-" and its
    // display number, or `mainDisplayId` when the description holds no display number.
    std::string uuidString(std::uint32_t mainDisplayId) const;
    // The screen's frame in global coordinates, as a point or window frame of that space is
    // compared with it.
    const Rect& globalFrame() const { return frame; }

    bool operator==(const Screen&) const = default;
};

// The connected displays.
class Screens {
public:
    virtual ~Screens() = default;
    // Every connected screen; the first is the one holding the menu bar.
    virtual std::vector<Screen> screens() const = 0;
    // The screen with the keyboard focus; nullopt when there are no screens.
    virtual std::optional<Screen> mainScreen() const = 0;
    // The window server's number of the main display.
    virtual std::uint32_t mainDisplayId() const = 0;
    // Whether the system keeps a menu bar at the top of the first screen, so that a visible frame
    // reaching the top means something hid it. Desktops without one report false.
    virtual bool hasMenuBar() const = 0;
    // A count that moves whenever a screen is attached, detached or changes its frames; nullopt
    // where the platform keeps no such count.
    virtual std::optional<std::uint64_t> changeCount() const { return std::nullopt; }
};

} // namespace korvane
