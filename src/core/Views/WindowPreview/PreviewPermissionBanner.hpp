#pragma once

#include "Foundation/Geometry.hpp"
#include "Platform/SymbolName.hpp"
#include "Services/ScreenRecordingPermissionMonitor.hpp"

#include <string>

namespace korvane {

// The Screen Recording banner above the preview popover's content, shown while capture is not
// allowed. Rectangles are in the panel's coordinates.
struct PreviewPermissionBanner {
    static constexpr const char* symbolName = namedSymbol("rectangle.inset.filled.badge.record");

    ScreenRecordingPermissionMonitor::Status status;
    ScreenRecordingPermissionMonitor* monitor = nullptr;
    std::string message;
    Rect frame;
    Rect symbolFrame;
    // As wide as the row leaves it and as high as its wrapped lines: never cut vertically.
    Rect messageFrame;
    std::string buttonTitle;
    Rect buttonFrame;
    // Relaunching is the stronger action; opening the settings is a plain bordered button.
    bool isButtonProminent = false;

    // The button's action: relaunches for a grant that needs it, else asks for access.
    void pressButton() const {
        if (isButtonProminent) {
            monitor->relaunchApp();
        } else {
            monitor->requestAccess();
        }
    }
};

} // namespace korvane
