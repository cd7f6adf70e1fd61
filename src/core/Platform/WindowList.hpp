#pragma once

#include "Foundation/PropertyList.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace korvane {

// A window server's window number; 0 is no window.
using CGWindowID = std::uint32_t;
inline constexpr CGWindowID nullWindowID = 0;

// Options of a window-list query, in the platform's bit values.
using CGWindowListOption = std::uint32_t;
namespace WindowListOption {
inline constexpr CGWindowListOption all = 0;
inline constexpr CGWindowListOption onScreenOnly = 1 << 0;
inline constexpr CGWindowListOption onScreenAboveWindow = 1 << 1;
inline constexpr CGWindowListOption onScreenBelowWindow = 1 << 2;
inline constexpr CGWindowListOption includingWindow = 1 << 3;
inline constexpr CGWindowListOption excludeDesktopElements = 1 << 4;
} // namespace WindowListOption

// The keys of one window-list entry.
namespace WindowInfoKey {
inline constexpr const char* number = "kCGWindowNumber";
inline constexpr const char* ownerPID = "kCGWindowOwnerPID";
inline constexpr const char* ownerName = "kCGWindowOwnerName";
inline constexpr const char* name = "kCGWindowName";
inline constexpr const char* layer = "kCGWindowLayer";
// A dictionary with "X", "Y", "Width" and "Height", in the global top-left space.
inline constexpr const char* bounds = "kCGWindowBounds";
inline constexpr const char* isOnscreen = "kCGWindowIsOnscreen";
inline constexpr const char* alpha = "kCGWindowAlpha";
// Korvane's own key, a Bool: true where the window server vouches that the window is an ordinary
// window of its application, not a helper (on X11: a managed window of the normal type).
inline constexpr const char* isNormalWindow = "KorvaneWindowIsNormal";
} // namespace WindowInfoKey

// The window server's list of windows, front to back. Each entry keeps the platform's loose
// typing: any value may be missing or of another type than the key suggests.
class WindowList {
public:
    virtual ~WindowList() = default;
    // The windows the options select, relative to `relativeToWindow` where an option needs one;
    // nullopt when the window server gives no list.
    virtual std::optional<std::vector<PropertyDictionary>>
    copyWindowInfo(CGWindowListOption options, CGWindowID relativeToWindow) const = 0;
    // A count that moves whenever anything the window server says may have changed: the list,
    // a window's facts or order, the active window and application, the desktops. nullopt where
    // the platform keeps no such count; every question is then answered afresh.
    virtual std::optional<std::uint64_t> changeCount() const { return std::nullopt; }
};

} // namespace korvane
