#pragma once

#include "Foundation/Date.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/OrderedDictionary.hpp"
#include "Foundation/PropertyList.hpp"
#include "Foundation/Scheduler.hpp"
#include "Platform/Image.hpp"
#include "Platform/ScreenCapture.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace korvane {

// Recently captured images of other applications' windows, by window number, least recently
// used first. Emptied whenever the running applications or the screen-recording status change,
// so no image outlives the window set it was taken from. Captures go through the screen-capture
// framework at the final thumbnail size, else through the window server's full-size image.
// Also holds the readers of the window server's list that the window enumerator uses.
class ThumbnailCache {
public:
    struct CachedThumbnail {
        Image image;
        Date capturedAt;
        // Older than half a second (an entry exactly that old is still fresh).
        bool isStale(Date now) const;
    };

    // The answer of one thumbnail request.
    class ThumbnailResult {
    public:
        enum class Kind { image, screenRecordingDenied, unavailable };

        static ThumbnailResult of(Image image) { return ThumbnailResult(Kind::image, std::move(image)); }
        // No permission to record the screen: nothing was attempted.
        static ThumbnailResult screenRecordingDenied() {
            return ThumbnailResult(Kind::screenRecordingDenied, {});
        }
        // Permission present, but every capture path failed.
        static ThumbnailResult unavailable() { return ThumbnailResult(Kind::unavailable, {}); }

        Kind kind() const { return kind_; }
        std::optional<Image> image() const {
            return kind_ == Kind::image ? std::optional(image_) : std::nullopt;
        }
        bool operator==(const ThumbnailResult& other) const {
            return kind_ == other.kind_ && image_.representation() == other.image_.representation();
        }

    private:
        ThumbnailResult(Kind kind, Image image) : kind_(kind), image_(std::move(image)) {}
        Kind kind_;
        Image image_;
    };

    struct PixelSize {
        int width = 0;
        int height = 0;
        bool operator==(const PixelSize&) const = default;
    };

    // The cache never holds more than this many images after a store: thumbnails are small but a
    // busy desktop has hundreds of windows.
    static constexpr std::size_t maxEntries = 50;

    static ThumbnailCache& shared();
    static std::unique_ptr<ThumbnailCache> makeShared();

    // The screen-capture window to capture is looked up through WindowEnumerator::shared().
    ThumbnailCache(ScreenCapture& screenCapture, Scheduler& loop);
    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;

    // A fresh cached image (which becomes the most recently used), else a new capture, stored on
    // success. `forceRefresh` skips the cache but still stores. The completion runs once, on the
    // main loop, possibly before this returns.
    void thumbnailResult(std::uint32_t windowID, bool forceRefresh,
                         std::function<void(ThumbnailResult)> completion);
    // The same, reduced to the image: denied and unavailable both give nullopt.
    void thumbnail(std::uint32_t windowID, bool forceRefresh,
                   std::function<void(std::optional<Image>)> completion);

    // Drops that window's image and forgets that its failed capture was told: the window server
    // gives a window's number to a new window once it is gone, and that one's failure is news.
    void invalidate(std::uint32_t windowID);
    // Drops every image and the order of use, and forgets whose failures were told; the next
    // request for any window captures anew.
    void invalidateAll();

    // Keeps `image` as the window's newest thumbnail, evicting the least recently used first.
    void store(std::uint32_t windowID, Image image, Date capturedAt);
    const CachedThumbnail* cached(std::uint32_t windowID) const { return cache_.find(windowID); }
    std::size_t count() const { return cache_.count(); }
    // Window numbers from the least to the most recently used.
    const std::vector<std::uint32_t>& keys() const { return cache_.keys(); }
    // The pixel memory the stored images take, at four bytes a pixel.
    std::size_t bytesHeld() const;
    bool hasLoggedCaptureDenial() const { return hasLoggedCaptureDenial_; }

    // The pixel size to capture a window of `frame` (points) at: the longest side at most 220
    // points times the scale, never enlarged, each side at least 2 pixels. Without a scale the
    // scale of the screen holding the frame's centre is used.
    static PixelSize captureSize(const Rect& frame, std::optional<double> scale = std::nullopt);
    // The backing scale of the screen that holds the centre of `frame` (window-server space);
    // the main screen's without one, 2 without any screen; never below 1.
    static double screenScale(const Rect& frame);

    // The window server's list of every window, on screen or not, desktop elements excluded;
    // empty when it gives none.
    static std::vector<PropertyDictionary> allWindowInfos();
    // Readers of one entry of that list; missing or mistyped values give nullopt, the zero
    // rectangle or the empty text.
    static std::optional<std::uint32_t> windowID(const PropertyDictionary& info);
    static std::optional<std::int32_t> ownerPID(const PropertyDictionary& info);
    static Rect windowBounds(const PropertyDictionary& info);
    static std::string windowTitle(const PropertyDictionary& info);

private:
    using Captured = std::function<void(std::optional<Image>)>;

    void captureResult(std::uint32_t windowID, std::function<void(ThumbnailResult)> completion);
    void capture(std::uint32_t windowID, Captured completion);
    void captureViaScreenCaptureKit(std::uint32_t windowID, Captured completion);
    std::optional<Image> captureViaLegacyWindowList(std::uint32_t windowID);
    void evictIfNeeded();
    void moveToFront(std::uint32_t windowID);

    ScreenCapture& screenCapture_;
    Scheduler& loop_;
    OrderedDictionary<std::uint32_t, CachedThumbnail> cache_;
    bool hasLoggedCaptureDenial_ = false;
    // Windows whose failed capture has been logged since their last good one: the previews ask
    // again every fraction of a second, and a minimized window fails every time.
    std::set<std::uint32_t> failuresTold_;
    LifetimeToken<ThumbnailCache> lifetime_{this};
};

} // namespace korvane
