#pragma once

#include "Services/ScreenCapturePermissionMonitor.hpp"

namespace korvane {

// The wizard's screen-recording page: it follows the monitor's state and asks through it.
struct ScreenRecordingStep {
    ScreenCapturePermissionMonitor& screenCaptureMonitor;
};

} // namespace korvane
