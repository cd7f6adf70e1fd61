#pragma once

#include "Foundation/Scheduler.hpp"
#include "Platform/ScreenCapture.hpp"

namespace korvane {

// The Screen Recording permission and the screen-capture framework in memory. The test decides
// what the quick check says and what the framework answers, separately, since on the platform
// the two can disagree until the application is restarted.
class SimScreenCapture : public ScreenCapture {
public:
    explicit SimScreenCapture(Scheduler& loop) : loop_(loop) {}

    bool preflightScreenCaptureAccess() const override { return granted; }
    // Counts the request; the user answers by the test setting `granted`.
    bool requestScreenCaptureAccess() override;
    // Answers `contentError` when set, the framework's refusal while not granted, else the
    // displays.
    void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                             std::function<void(ShareableContentResult)> completion) override;

    // ---- for tests ----
    bool granted = false;
    std::optional<std::string> contentError;
    std::vector<SCDisplay> displays{SCDisplay{1}};

    int requestCount() const { return requestCount_; }
    struct ContentRequest {
        bool excludingDesktopWindows;
        bool onScreenWindowsOnly;
    };
    const std::vector<ContentRequest>& contentRequests() const { return contentRequests_; }

private:
    Scheduler& loop_;
    int requestCount_ = 0;
    std::vector<ContentRequest> contentRequests_;
};

} // namespace korvane
