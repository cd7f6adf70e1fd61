#pragma once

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

// What the screen-capture framework may record now.
struct SCShareableContent {
    std::vector<SCDisplay> displays;
    bool operator==(const SCShareableContent&) const = default;
};

// Either the content or the failure's localized description.
struct ShareableContentResult {
    std::optional<SCShareableContent> content;
    std::string errorDescription;
};

// The user's Screen Recording permission and the screen-capture framework.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // Whether this process may record the screen, without asking the user.
    virtual bool preflightScreenCaptureAccess() const = 0;
    // Asks the system to prompt the user for the permission; true when it is granted already.
    virtual bool requestScreenCaptureAccess() = 0;
    // Asks for the shareable content; the completion runs once, on a later turn of the main loop.
    virtual void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                                     std::function<void(ShareableContentResult)> completion) = 0;
};

} // namespace korvane
