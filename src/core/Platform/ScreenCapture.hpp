#pragma once

#include "Foundation/Geometry.hpp"
#include "Platform/Image.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// One display the screen-capture framework can record.
struct SCDisplay {
    std::uint32_t displayID = 0;
    bool operator==(const SCDisplay&) const = default;
};

// The application a shareable window belongs to.
struct SCRunningApplication {
    std::int32_t processID = 0;
    // Possibly empty, never missing.
    std::string bundleIdentifier;
    std::string applicationName;
    bool operator==(const SCRunningApplication&) const = default;
};

// One window the screen-capture framework can record.
struct SCWindow {
    std::uint32_t windowID = 0;
    // In the global space with the origin at the top left of the primary display.
    Rect frame;
    std::optional<std::string> title;
    std::int64_t windowLayer = 0;
    bool isOnScreen = true;
    std::optional<SCRunningApplication> owningApplication;
    // Korvane's own addition: the window server vouches that this is an ordinary window of its
    // application, not a helper (see SystemWindow::isNormalWindow).
    bool isNormalWindow = false;
    bool operator==(const SCWindow&) const = default;
};

// What the screen-capture framework may record now; windows front to back.
struct SCShareableContent {
    std::vector<SCDisplay> displays;
    std::vector<SCWindow> windows;
    bool operator==(const SCShareableContent&) const = default;
};

// Either the content or the failure's localized description.
struct ShareableContentResult {
    std::optional<SCShareableContent> content;
    std::string errorDescription;
};

// Either one still image or the failure's localized description.
struct ScreenshotResult {
    std::optional<Image> image;
    std::string errorDescription;
};

// The user's Screen Recording permission and the screen-capture framework.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // Whether this system has the screen-capture framework (shareable content, one-window
    // screenshots); without it only the window server's list and its full-size images are there.
    virtual bool isFrameworkAvailable() const = 0;
    // Whether this process may record the screen, without asking the user.
    virtual bool preflightScreenCaptureAccess() const = 0;
    // Asks the system to prompt the user for the permission; true when it is granted already.
    virtual bool requestScreenCaptureAccess() = 0;
    // Asks for the shareable content; the completion runs once, on a later turn of the main loop.
    virtual void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                                     std::function<void(ShareableContentResult)> completion) = 0;
    // One still image of `window` alone (no cursor, no shadow), scaled to fit `width` x `height`
    // pixels; the completion runs once, on a later turn of the main loop.
    virtual void captureWindowImage(const SCWindow& window, int width, int height,
                                    std::function<void(ScreenshotResult)> completion) = 0;
    // The window server's image of one window at its full size, made at once; nullopt when the
    // window has none to give.
    virtual std::optional<Image> createWindowImage(std::uint32_t windowID) = 0;
};

} // namespace korvane
