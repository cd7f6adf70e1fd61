#pragma once

#include "Foundation/Geometry.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace korvane {

// A window of another application as the window enumerator lists it.
struct SystemWindow {
    std::uint32_t windowID = 0;
    std::int32_t ownerPID = 0;
    std::optional<std::string> ownerBundleID;
    std::string ownerName;
    std::string title;
    // In the window server's space: origin at the top left of the primary display, y downwards.
    Rect frame;
    bool isOnScreen = false;
    // The window server vouches that this is an ordinary window of its application, not a helper
    // (on X11: a managed window of the normal type), so a title like the application's name is
    // no sign of a helper window. False where the server does not say.
    bool isNormalWindow = false;

    std::uint32_t id() const { return windowID; }
    // The title, or the owner's name for an untitled window.
    const std::string& displayTitle() const { return title.empty() ? ownerName : title; }

    // Frames compare as rectangles: the same area however its corners are written.
    bool operator==(const SystemWindow& other) const;
};

} // namespace korvane

// The frame enters standardized, as frames compare.
template <> struct std::hash<korvane::SystemWindow> {
    std::size_t operator()(const korvane::SystemWindow& value) const noexcept;
};
