/*
 * Captures window thumbnails on request and keeps recent ones in an ordered cache keyed by window
 * number. A request is answered from the cache while the entry is fresh; otherwise it passes the
 * permission check, tries ScreenCaptureKit and then the older window-list capture, and stores a
 * success before telling the caller. A completion may run before the call returns or later, and
 * lifetime guards tie the callbacks to the cache. Separate helpers work out the capture size and
 * read the window server's dictionaries.
 */
#include "Services/ThumbnailCache.hpp"

#include "Foundation/Logger.hpp"
#include "Foundation/Rounding.hpp"
#include "Foundation/SharedInstance.hpp"
#include "Platform/Platform.hpp"
#include "Services/ScreenCapturePermissionMonitor.hpp"
#include "Services/WindowEnumerator.hpp"
#include "Utilities/WindowFrameCoordinates.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvane {
namespace {

// A thumbnail younger than this is shown again instead of capturing anew: callers ask every
// 0.4 s, and a window is recaptured at most once per interval unless forced.
constexpr double freshness = 0.5;
// The longest side of a thumbnail, in points: the largest card the previews draw.
constexpr double longestSide = 220;
// Without any screen, assume the common high-density one.
constexpr double fallbackScale = 2.0;
constexpr std::size_t bytesPerPixel = 4;

const PropertyValue* value(const PropertyDictionary& info, const char* key) {
    const auto it = info.find(key);
    return it == info.end() ? nullptr : &it->second;
}

} // namespace

// An entry exactly 0.5 s old still counts as fresh.
bool ThumbnailCache::CachedThumbnail::isStale(Date now) const {
    return now.timeIntervalSince(capturedAt) > freshness;
}

ThumbnailCache& ThumbnailCache::shared() {
    return SharedInstance<ThumbnailCache>::get();
}

std::unique_ptr<ThumbnailCache> ThumbnailCache::makeShared() {
    Platform& platform = Platform::current();
    return std::make_unique<ThumbnailCache>(platform.screenCapture(), platform.scheduler());
}

ThumbnailCache::ThumbnailCache(ScreenCapture& screenCapture, Scheduler& loop)
    : screenCapture_(screenCapture), loop_(loop) {}

// ---- lookup ----

void ThumbnailCache::thumbnailResult(std::uint32_t windowID, bool forceRefresh,
                                     std::function<void(ThumbnailResult)> completion) {
    if (!forceRefresh) {
        if (const CachedThumbnail* entry = cache_.find(windowID); entry && !entry->isStale(loop_.now())) {
            // The image is copied before moveToFront, which removes the entry from the cache and
            // would leave this pointer dangling.
            Image image = entry->image;
            moveToFront(windowID);
            // On a hit the completion runs before this method returns, so callers must be ready
            // for an immediate answer.
            completion(ThumbnailResult::of(std::move(image)));
            return;
        }
    }
    // Only a success is stored. After a failure an older entry stays in the cache, and the next
    // request that finds nothing fresh captures again. The time stored is that of the arrival, not
    // of the request.
    captureResult(windowID, lifetime_.guard([windowID, completion = std::move(completion)](
                                                ThumbnailCache& self, const ThumbnailResult& result) {
        if (const auto image = result.image()) {
            self.store(windowID, *image, self.loop_.now());
        }
        completion(result);
    }));
}

// Also forgets that a failure was reported, so the next one for this window is logged as a notice
// again.
void ThumbnailCache::invalidate(std::uint32_t windowID) {
    cache_.removeValue(windowID);
    failuresTold_.erase(windowID);
}

void ThumbnailCache::invalidateAll() {
    cache_.removeAll();
    failuresTold_.clear();
}

void ThumbnailCache::thumbnail(std::uint32_t windowID, bool forceRefresh,
                               std::function<void(std::optional<Image>)> completion) {
    // The reason for a missing image is dropped here: a denied permission and a failed capture
    // both arrive as no image. Callers that need the difference use thumbnailResult.
    thumbnailResult(
        windowID, forceRefresh,
        [completion = std::move(completion)](const ThumbnailResult& result) { completion(result.image()); });
}

void ThumbnailCache::captureResult(std::uint32_t windowID, std::function<void(ThumbnailResult)> completion) {
    if (!ScreenCapturePermissionMonitor::preflight(screenCapture_)) {
        // Thumbnails are requested over and over, so the denial is logged once; the flag is
        // cleared as soon as permission is found granted, and a later denial is logged anew.
        if (!hasLoggedCaptureDenial_) {
            hasLoggedCaptureDenial_ = true;
            Logger::preview().error(
                "Screen Recording permission not granted — window thumbnails unavailable.");
        }
        completion(ThumbnailResult::screenRecordingDenied());
        return;
    }
    hasLoggedCaptureDenial_ = false;
    capture(windowID, [completion = std::move(completion)](std::optional<Image> image) {
        completion(image ? ThumbnailResult::of(std::move(*image)) : ThumbnailResult::unavailable());
    });
}

// ---- capture paths ----

void ThumbnailCache::capture(std::uint32_t windowID, Captured completion) {
    if (!ScreenCapturePermissionMonitor::preflight(screenCapture_)) {
        Logger::preview().debug("Skipping capture for window %u — Screen Recording not granted.", windowID);
        completion(std::nullopt);
        return;
    }
    // Without the framework the window-list capture is the only path, and its result is delivered
    // before this method returns.
    if (!screenCapture_.isFrameworkAvailable()) {
        auto image = captureViaLegacyWindowList(windowID);
        if (!image) {
            Logger::preview().debug("CGWindowListCreateImage returned nil for window %u.", windowID);
        }
        completion(std::move(image));
        return;
    }
    captureViaScreenCaptureKit(
        windowID, lifetime_.guard([windowID, completion = std::move(completion)](ThumbnailCache& self,
                                                                                 std::optional<Image> image) {
            if (image) {
                // A success wipes the record of earlier failures, so the next failure counts as
                // news.
                self.failuresTold_.erase(windowID);
                completion(std::move(image));
                return;
            }
            // The second path is tried for any miss of the first, whether the window had no handle
            // or the screenshot itself failed.
            image = self.captureViaLegacyWindowList(windowID);
            if (image) {
                self.failuresTold_.erase(windowID);
                Logger::preview().debug("Legacy capture succeeded for window %u after SCK miss.", windowID);
            } else {
                Logger::preview().debug("CGWindowListCreateImage returned nil for window %u.", windowID);
                // insert reports true only for a window not yet in the set, so the notice appears
                // once until a capture succeeds or the window is invalidated. The debug line above
                // appears every time.
                if (self.failuresTold_.insert(windowID).second) {
                    Logger::preview().notice("All capture paths failed for window %u.", windowID);
                }
            }
            completion(std::move(image));
        }));
}

void ThumbnailCache::captureViaScreenCaptureKit(std::uint32_t windowID, Captured completion) {
    // Two steps that may finish later: first the window's handle is looked up, then its image is
    // taken. Each has its own guard, because the cache may be destroyed between them. The outer
    // callback is mutable so that it can move completion into the inner one, and so it can deliver
    // only once.
    WindowEnumerator::shared().scWindow(
        windowID, lifetime_.guard([windowID, completion = std::move(completion)](
                                      ThumbnailCache& self, const std::optional<SCWindow>& window) mutable {
            if (!window) {
                Logger::preview().debug("No SCWindow handle for window %u.", windowID);
                completion(std::nullopt);
                return;
            }
            const PixelSize size = captureSize(window->frame);
            self.screenCapture_.captureWindowImage(
                *window, std::max(size.width, 2), std::max(size.height, 2),
                self.lifetime_.guard([windowID, completion = std::move(completion)](
                                         ThumbnailCache& self, const ScreenshotResult& result) {
                    // Only reads the set; capture adds the window after the window-list path has
                    // failed too. The first failure therefore logs its cause here, and repeats
                    // stay quiet.
                    if (!result.image && !self.failuresTold_.contains(windowID)) {
                        Logger::preview().notice("SCScreenshotManager failed for window %u: %{public}s.",
                                                 windowID, result.errorDescription);
                    }
                    completion(result.image);
                }));
        }));
}

std::optional<Image> ThumbnailCache::captureViaLegacyWindowList(std::uint32_t windowID) {
    return screenCapture_.createWindowImage(windowID);
}

// ---- storage ----

void ThumbnailCache::evictIfNeeded() {
    // Runs before an insertion, hence >=: with a limit of 3 and 3 entries held, one goes and the
    // new one brings the count back to 3. The front key is the one unused for longest. The limit
    // must be at least 1, or the loop would ask an empty cache for its front key.
    while (cache_.count() >= maxEntries) {
        const std::uint32_t oldest = cache_.keys().front();
        cache_.removeValue(oldest);
        Logger::preview().debug("Evicted thumbnail for window %u (LRU).", oldest);
    }
}

void ThumbnailCache::store(std::uint32_t windowID, Image image, Date capturedAt) {
    evictIfNeeded();
    cache_.set(windowID, CachedThumbnail{std::move(image), capturedAt});
    Logger::preview().debug("Cached thumbnail for window %u. Cache size: %ld.", windowID,
                            static_cast<long>(cache_.count()));
}

void ThumbnailCache::moveToFront(std::uint32_t windowID) {
    // Taking the entry out and setting it again puts its key behind the others, away from the
    // front where eviction starts. The capture time moves along unchanged, so showing a thumbnail
    // does not keep it fresh. An unknown window is ignored.
    if (auto entry = cache_.removeValue(windowID)) {
        cache_.set(windowID, std::move(*entry));
    }
}

std::size_t ThumbnailCache::bytesHeld() const {
    std::size_t bytes = 0;
    for (const std::uint32_t key : cache_.keys()) {
        // The key comes from the cache itself, so find gives an entry. The total is an estimate
        // from the image sizes: 220 by 124 counts as 109,120 bytes.
        const Size size = cache_.find(key)->image.size();
        bytes += static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * bytesPerPixel;
    }
    return bytes;
}

// ---- sizes ----

ThumbnailCache::PixelSize ThumbnailCache::captureSize(const Rect& frame, std::optional<double> scale) {
    const double s = std::max(scale ? *scale : screenScale(frame), 1.0);
    // Sides of at least 1 point keep the division below from meeting zero when the frame is empty.
    const double w = std::max(frame.width(), 1.0) * s;
    const double h = std::max(frame.height(), 1.0) * s;
    // Fits the longer side into 220 points at the screen's scale and never enlarges. A 1440 by 900
    // window at scale 2 is 2880 by 1800 pixels and shrinks to 440 by 275; one of 200 by 100 stays
    // at 400 by 200.
    const double f = std::min(longestSide * s / std::max(w, h), 1.0);
    // The lower bound matters for very thin windows: 2000 by 5 at scale 1 would come out 1 pixel
    // high and is raised to 2.
    return {std::max(2, static_cast<int>(nearest(w * f))), std::max(2, static_cast<int>(nearest(h * f)))};
}

double ThumbnailCache::screenScale(const Rect& frame) {
    const Screens& screens = Platform::current().screens();
    // Window frames count from the top left and AppKit's screen frames from the bottom left, so
    // the frame is converted before it is compared. Using the centre picks a single screen for a
    // window that spans two.
    const Point centre = WindowFrameCoordinates::appKitFrame(frame).center();
    double scale = fallbackScale;
    const auto all = screens.screens();
    const auto holder =
        std::find_if(all.begin(), all.end(), [&](const Screen& s) { return s.frame.contains(centre); });
    if (holder != all.end()) {
        scale = holder->backingScaleFactor;
    } else if (const auto main = screens.mainScreen()) {
        scale = main->backingScaleFactor;
    }
    return std::max(scale, 1.0);
}

// ---- window-list readers ----

std::vector<PropertyDictionary> ThumbnailCache::allWindowInfos() {
    // A list that could not be obtained comes back empty, so callers cannot tell it from having no
    // windows.
    return Platform::current()
        .windowList()
        .copyWindowInfo(WindowListOption::excludeDesktopElements, nullWindowID)
        .value_or(std::vector<PropertyDictionary>{});
}

std::optional<std::uint32_t> ThumbnailCache::windowID(const PropertyDictionary& info) {
    const PropertyValue* number = value(info, WindowInfoKey::number);
    if (number == nullptr) {
        return std::nullopt;
    }
    if (const auto* integer = number->get<std::int64_t>()) {
        if (*integer >= 0 && *integer <= std::numeric_limits<std::uint32_t>::max()) {
            return static_cast<std::uint32_t>(*integer);
        }
    } else if (const auto* real = number->get<double>()) {
        if (*real >= 0 && *real <= std::numeric_limits<std::uint32_t>::max() && std::floor(*real) == *real) {
            return static_cast<std::uint32_t>(*real);
        }
    }
    return std::nullopt;
}

std::optional<std::int32_t> ThumbnailCache::ownerPID(const PropertyDictionary& info) {
    const PropertyValue* pid = value(info, WindowInfoKey::ownerPID);
    if (pid == nullptr) {
        return std::nullopt;
    }
    if (const auto* integer = pid->get<std::int64_t>()) {
        // A number of another width gives its low 32 bits, as the platform's number objects do.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*integer)));
    }
    if (const auto* real = pid->get<double>()) {
        // The bound lies just under 2^63, which keeps the conversion to a 64-bit integer defined.
        // The fraction is then cut, so 12.7 gives 12.
        if (std::isfinite(*real) && std::abs(*real) < 9.2e18) {
            return static_cast<std::int32_t>(
                static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(*real))));
        }
    }
    return std::nullopt;
}

// All or nothing: if one of the four parts is missing or not a number, the result is an empty
// rectangle, never a partly filled one.
Rect ThumbnailCache::windowBounds(const PropertyDictionary& info) {
    const PropertyValue* bounds = value(info, WindowInfoKey::bounds);
    const auto* dictionary = bounds != nullptr ? bounds->get<PropertyDictionary>() : nullptr;
    if (dictionary == nullptr) {
        return {};
    }
    double parts[4] = {};
    const char* keys[4] = {"X", "Y", "Width", "Height"};
    for (int i = 0; i < 4; ++i) {
        const PropertyValue* part = value(*dictionary, keys[i]);
        if (part == nullptr) {
            return {};
        }
        // A coordinate may be stored as a double or as an integer, so both are accepted.
        if (const auto* real = part->get<double>()) {
            parts[i] = *real;
        } else if (const auto* integer = part->get<std::int64_t>()) {
            parts[i] = static_cast<double>(*integer);
        } else {
            return {};
        }
    }
    return {parts[0], parts[1], parts[2], parts[3]};
}

// A missing name, one that is not text and an empty one all give an empty string.
std::string ThumbnailCache::windowTitle(const PropertyDictionary& info) {
    const PropertyValue* name = value(info, WindowInfoKey::name);
    const auto* text = name != nullptr ? name->get<std::string>() : nullptr;
    return text != nullptr ? *text : std::string();
}

} // namespace korvane
