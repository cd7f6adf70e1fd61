#pragma once

#include "Foundation/Scheduler.hpp"
#include "Platform/ScreenCapture.hpp"

#include <map>

namespace korvane {

// The Screen Recording permission and the screen-capture framework in memory. The test decides
// what the quick check says and what the framework answers, separately, since on the platform
// the two can disagree until the application is restarted.
class SimScreenCapture : public ScreenCapture {
public:
    explicit SimScreenCapture(Scheduler& loop) : loop_(loop) {}

    bool isFrameworkAvailable() const override { return frameworkAvailable; }
    bool preflightScreenCaptureAccess() const override { return granted; }
    // Counts the request; the user answers by the test setting `granted`.
    bool requestScreenCaptureAccess() override;
    // Answers `contentError` when set, the framework's refusal while not granted, else the
    // displays and windows.
    void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                             std::function<void(ShareableContentResult)> completion) override;
    // The window's entry in `windowImages` scaled to fit, the refusal while not granted, or an
    // error for a window without one.
    void captureWindowImage(const SCWindow& window, int width, int height,
                            std::function<void(ScreenshotResult)> completion) override;
    // The window's entry in `windowImages` while granted, as it is.
    std::optional<Image> createWindowImage(std::uint32_t windowID) override;

    // ---- for tests ----
    bool granted = false;
    // A system before the framework: only the window list and its images answer.
    bool frameworkAvailable = true;
    std::optional<std::string> contentError;
    std::vector<SCDisplay> displays{SCDisplay{1}};
    std::vector<SCWindow> windows;
    std::map<std::uint32_t, Image> windowImages;

    int requestCount() const { return requestCount_; }
    struct ContentRequest {
        bool excludingDesktopWindows;
        bool onScreenWindowsOnly;
    };
    const std::vector<ContentRequest>& contentRequests() const { return contentRequests_; }
    struct CaptureRequest {
        std::uint32_t windowID;
        int width;
        int height;
    };
    const std::vector<CaptureRequest>& captureRequests() const { return captureRequests_; }

private:
    Scheduler& loop_;
    int requestCount_ = 0;
    std::vector<ContentRequest> contentRequests_;
    std::vector<CaptureRequest> captureRequests_;
};

} // namespace korvane
