#include "Platform/DesktopScreenCapture.hpp"

namespace korvane {

void DesktopScreenCapture::getShareableContent(bool, bool,
                                               std::function<void(ShareableContentResult)> completion) {
    loop_.post([completion = std::move(completion)] {
        completion(ShareableContentResult{std::nullopt, "Screen capture is not available on this system."});
    });
}

} // namespace korvane
