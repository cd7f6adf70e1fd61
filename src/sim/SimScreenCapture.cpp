/*
 * Answers capture requests from what the test has set. The two calls that take a completion record
 * their arguments, work out the result at once and post the completion to the loop, so the caller
 * hears nothing until the loop runs. createWindowImage answers directly and leaves no record.
 */
#include "SimScreenCapture.hpp"

#include "SimImages.hpp"

#include <algorithm>
#include <cmath>

namespace korvane {

bool SimScreenCapture::requestScreenCaptureAccess() {
    ++requestCount_;
    return granted;
}

void SimScreenCapture::getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                                           std::function<void(ShareableContentResult)> completion) {
    contentRequests_.push_back({excludingDesktopWindows, onScreenWindowsOnly});
    ShareableContentResult result;
    // Tested first, so a set error is reported whether or not access is granted.
    if (contentError) {
        result.errorDescription = *contentError;
    } else if (!granted) {
        result.errorDescription = "The user declined TCCs for application, window, display capture";
    } else {
        result.content = SCShareableContent{displays, windows};
    }
    // The result is already fixed here; a test that changes `granted` or `windows` before the loop
    // runs affects later requests only.
    loop_.post([completion = std::move(completion), result = std::move(result)] { completion(result); });
}

} // namespace korvane

namespace korvane {

void SimScreenCapture::captureWindowImage(const SCWindow& window, int width, int height,
                                          std::function<void(ScreenshotResult)> completion) {
    captureRequests_.push_back({window.windowID, width, height});
    ScreenshotResult result;
    const auto found = windowImages.find(window.windowID);
    if (!granted) {
        result.errorDescription = "The user declined TCCs for application, window, display capture";
    } else if (found == windowImages.end() || found->second.size().width <= 0 ||
               found->second.size().height <= 0) {
        // Images with an empty side end here too, which keeps the divisions below from dividing by
        // zero.
        result.errorDescription = "The window could not be found.";
    } else {
        // Scaled to fit, keeping the aspect ratio, as the framework's scales-to-fit does.
        const Size size = found->second.size();
        // The smaller ratio lets both sides fit, and may enlarge: a 100x50 image asked for at
        // 400x400 gets min(4, 8) = 4 and becomes 400x200.
        const double scale = std::min(width / size.width, height / size.height);
        // Keeps a very flat image at least one pixel high: 1000x2 into 100x100 scales by 0.1, and
        // the height of 0.2 would round to 0.
        result.image = SimImages::solid(std::max(1, int(std::lround(size.width * scale))),
                                        std::max(1, int(std::lround(size.height * scale))), 0,
                                        SimImages::originOf(found->second));
    }
    loop_.post([completion = std::move(completion), result = std::move(result)] { completion(result); });
}

std::optional<Image> SimScreenCapture::createWindowImage(std::uint32_t windowID) {
    const auto found = windowImages.find(windowID);
    if (!granted || found == windowImages.end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace korvane
