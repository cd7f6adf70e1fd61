#pragma once

#include "Foundation/Scheduler.hpp"
#include "Platform/ScreenCapture.hpp"
#include "Platform/WindowList.hpp"
#include "Platform/Workspace.hpp"
#include "X11/X11WindowImages.hpp"

#include <memory>

namespace korvane {

// Screen capture on X11, where there is no permission to ask: access is granted whenever korvane
// runs on an X server with the Composite and RENDER extensions. The shareable content is the
// displays and the window list; window images come from X11WindowImages. Without an X server
// (`x11` null) access is never granted and every request answers an error.
class DesktopScreenCapture : public ScreenCapture {
public:
    DesktopScreenCapture(Scheduler& loop, X11Connection* x11, const WindowList& windows,
                         const Workspace& workspace);

    // The content and screenshot calls are always there; they answer errors without an X server.
    bool isFrameworkAvailable() const override { return true; }
    bool preflightScreenCaptureAccess() const override;
    bool requestScreenCaptureAccess() override { return preflightScreenCaptureAccess(); }
    void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                             std::function<void(ShareableContentResult)> completion) override;
    void captureWindowImage(const SCWindow& window, int width, int height,
                            std::function<void(ScreenshotResult)> completion) override;
    std::optional<Image> createWindowImage(std::uint32_t windowID) override;

    // The shareable window of one window-list entry; nullopt for an entry without a number.
    static std::optional<SCWindow> shareableWindow(const PropertyDictionary& entry,
                                                   const std::vector<RunningApplication>& running);

private:
    Scheduler& loop_;
    const WindowList& windows_;
    const Workspace& workspace_;
    std::unique_ptr<X11WindowImages> images_;
};

} // namespace korvane
