#include "SimScreenCapture.hpp"

namespace korvane {

bool SimScreenCapture::requestScreenCaptureAccess() {
    ++requestCount_;
    return granted;
}

void SimScreenCapture::getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                                           std::function<void(ShareableContentResult)> completion) {
    contentRequests_.push_back({excludingDesktopWindows, onScreenWindowsOnly});
    ShareableContentResult result;
    if (contentError) {
        result.errorDescription = *contentError;
    } else if (!granted) {
        result.errorDescription = "The user declined TCCs for application, window, display capture";
    } else {
        result.content = SCShareableContent{displays};
    }
    loop_.post([completion = std::move(completion), result = std::move(result)] { completion(result); });
}

} // namespace korvane
