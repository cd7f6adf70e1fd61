#pragma once

#include "Foundation/Scheduler.hpp"
#include "Platform/ScreenCapture.hpp"

namespace korvane {

// Linux has no Screen Recording permission to grant and no screen-capture framework: access is
// never granted, a request can change nothing, and shareable content always answers an error, so
// the features built on it report the permission as missing.
class DesktopScreenCapture : public ScreenCapture {
public:
    explicit DesktopScreenCapture(Scheduler& loop) : loop_(loop) {}

    bool preflightScreenCaptureAccess() const override { return false; }
    bool requestScreenCaptureAccess() override { return false; }
    void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                             std::function<void(ShareableContentResult)> completion) override;

private:
    Scheduler& loop_;
};

} // namespace korvane
