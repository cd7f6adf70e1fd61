#pragma once

#include "Platform/Image.hpp"
#include "Services/SystemWindow.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace korvane {

// What the switcher reads and does through the rest of the windows subsystem: the windows of other
// applications, their thumbnails, bringing one to the front and the Screen Recording settings.
class AltTabWindowSource {
public:
    // One thumbnail request's answer: an image, Screen Recording not granted, or no image.
    struct Thumbnail {
        enum class Kind { image, screenRecordingDenied, unavailable } kind = Kind::unavailable;
        Image image;
    };

    virtual ~AltTabWindowSource() = default;
    // Every window of other applications, in the enumerator's order; completes on the loop.
    virtual void allWindows(std::function<void(std::vector<SystemWindow>)> completion) = 0;
    // Whether a window is worth a cell (big enough, titled, not just named after its owner).
    virtual bool isEligible(const SystemWindow& window) const = 0;
    // A cached image younger than the cache's limit, else a new capture; completes on the loop.
    virtual void thumbnail(std::uint32_t windowID, std::function<void(Thumbnail)> completion) = 0;
    // Raises the window and activates its application.
    virtual void focusWindow(const SystemWindow& window) = 0;
    virtual void openScreenRecordingSettings() = 0;
};

} // namespace korvane
