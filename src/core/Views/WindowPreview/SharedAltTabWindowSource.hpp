#pragma once

#include "Views/WindowPreview/AltTabWindowSource.hpp"

namespace korvane {

class ScreenCapturePermissionMonitor;

// The switcher's windows from the shared enumerator, its thumbnails from the shared cache (which
// the previews share), focus through the window actions.
class SharedAltTabWindowSource final : public AltTabWindowSource {
public:
    explicit SharedAltTabWindowSource(ScreenCapturePermissionMonitor& screenCapture)
        : screenCapture_(screenCapture) {}

    void allWindows(std::function<void(std::vector<SystemWindow>)> completion) override;
    bool isEligible(const SystemWindow& window) const override;
    void thumbnail(std::uint32_t windowID, std::function<void(Thumbnail)> completion) override;
    void focusWindow(const SystemWindow& window) override;
    void openScreenRecordingSettings() override;

private:
    ScreenCapturePermissionMonitor& screenCapture_;
};

} // namespace korvane
