/*
 * Passes each request on to the shared window enumerator, the shared thumbnail cache, the window
 * actions or the permission monitor, so windows and images are not stored here; only thumbnail()
 * does more, translating the cache's result into the interface's own type.
 */
#include "Views/WindowPreview/SharedAltTabWindowSource.hpp"

#include "Services/ScreenCapturePermissionMonitor.hpp"
#include "Services/ThumbnailCache.hpp"
#include "Services/WindowEnumerator.hpp"
#include "Utilities/WindowPreviewActions.hpp"

namespace korvane {

void SharedAltTabWindowSource::allWindows(std::function<void(std::vector<SystemWindow>)> completion) {
    WindowEnumerator::shared().allWindows(std::move(completion));
}

bool SharedAltTabWindowSource::isEligible(const SystemWindow& window) const {
    return WindowEnumerator::isPreviewEligible(window);
}

// The completion is moved into the cache's callback and called from there, once per result
// delivered. `result.image()` is dereferenced only for the image kind; the other two answer with
// an empty image, so a caller has to look at the kind first.
void SharedAltTabWindowSource::thumbnail(std::uint32_t windowID, std::function<void(Thumbnail)> completion) {
    ThumbnailCache::shared().thumbnailResult(
        windowID, false, [completion = std::move(completion)](const ThumbnailCache::ThumbnailResult& result) {
            switch (result.kind()) {
            case ThumbnailCache::ThumbnailResult::Kind::image:
                completion({Thumbnail::Kind::image, *result.image()});
                return;
            case ThumbnailCache::ThumbnailResult::Kind::screenRecordingDenied:
                completion({Thumbnail::Kind::screenRecordingDenied, {}});
                return;
            case ThumbnailCache::ThumbnailResult::Kind::unavailable:
                completion({Thumbnail::Kind::unavailable, {}});
                return;
            }
        });
}

void SharedAltTabWindowSource::focusWindow(const SystemWindow& window) {
    WindowPreviewActions::focusWindow(window);
}

void SharedAltTabWindowSource::openScreenRecordingSettings() {
    screenCapture_.openSystemSettings();
}

} // namespace korvane
