/*
 * Exercises the shared thumbnail cache against a simulated Mac, whose screen capture, loop clock,
 * screens and log stand in for the system. A request answers through a callback, so the fixture
 * starts it and runs the loop before it reads the answer. Capture counts tell a reused image from
 * a new one, and log counts show when a message is repeated. The size, scale and window-list
 * readers are static and are called directly, without a request.
 */
#include "Services/ThumbnailCache.hpp"
#include "Services/WindowEnumerator.hpp"
#include "SimImages.hpp"
#include "SimulatedMac.hpp"

#include <gtest/gtest.h>

using namespace korvane;
using Kind = ThumbnailCache::ThumbnailResult::Kind;

namespace {

class ThumbnailCacheTest : public ::testing::Test {
protected:
    // Declared first, because members are initialised in this order and the capture reference
    // below is taken from it.
    SimulatedMac mac;
    SimScreenCapture& capture = mac.screenCapture();
    ThumbnailCache& cache = ThumbnailCache::shared();

    void SetUp() override { capture.granted = true; }

    // A capturable window of another application: listed by the framework, with an image.
    void addWindow(std::uint32_t id, Rect frame = {0, 0, 1000, 500}) {
        // A window needs two entries: the one in windows lets the framework find it, the one in
        // windowImages gives it a picture. Tests leave out or erase one of them to make a single
        // step fail.
        SCWindow window;
        window.windowID = id;
        window.frame = frame;
        window.title = "Window " + std::to_string(id);
        window.owningApplication = SCRunningApplication{10, "com.example.app", "App"};
        capture.windows.push_back(window);
        capture.windowImages[id] =
            SimImages::solid(static_cast<int>(frame.width()), static_cast<int>(frame.height()), 0xFFFFFFFF);
    }
    // Starts the request and runs the loop for its answer. The callback writes to a local
    // variable, so it must have run before this returns; a missing answer fails the test and comes
    // back as unavailable.
    ThumbnailCache::ThumbnailResult request(std::uint32_t id, bool force = false) {
        std::optional<ThumbnailCache::ThumbnailResult> answer;
        cache.thumbnailResult(id, force, [&](ThumbnailCache::ThumbnailResult result) { answer = result; });
        mac.loop().runPending();
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(ThumbnailCache::ThumbnailResult::unavailable());
    }
    std::size_t captures() const { return capture.captureRequests().size(); }
    // Stores windows 1 to count in that order, so 1 is the least recently used, and stamps them
    // with the loop's time, so they count as fresh.
    void fill(std::uint32_t count) {
        for (std::uint32_t id = 1; id <= count; ++id) {
            cache.store(id, SimImages::solid(4, 4, 0), mac.loop().now());
        }
    }
};

} // namespace

TEST(ThumbnailCache, CaptureSizeKeepsTheLongestSideWithin220PointsWithoutEnlarging) {
    struct Case {
        Rect frame;
        double scale;
        ThumbnailCache::PixelSize size;
    };
    // The longest side is limited to 220 points, then multiplied by the scale: 1000 x 500 shrinks
    // by 0.22 to 220 x 110, which at scale 2 is 440 x 220. A scale below 1 counts as 1, so 500 x
    // 1000 at 0.5 still gives 110 x 220. Neither side goes below 2 pixels: 10000 x 10 would be
    // 0.22 high.
    const Case cases[] = {
        {{0, 0, 1000, 500}, 2, {440, 220}}, {{0, 0, 100, 50}, 2, {200, 100}},
        {{0, 0, 0, 0}, 1, {2, 2}},          {{0, 0, 0, 0}, 2, {2, 2}},
        {{0, 0, 10000, 10}, 1, {220, 2}},   {{0, 0, 500, 1000}, 0.5, {110, 220}},
        {{0, 0, 441, 100}, 1, {220, 50}}, // 49.886 rounds to the nearest
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ThumbnailCache::captureSize(c.frame, c.scale), c.size)
            << c.frame.width() << " x " << c.frame.height() << " at " << c.scale;
    }
}

TEST_F(ThumbnailCacheTest, ScreenScaleIsTheScaleOfTheScreenHoldingTheCentre) {
    Screen standard = SimScreens::makeScreen(1, {0, 0, 1440, 900});
    Screen dense = SimScreens::makeScreen(2, {1440, 0, 1000, 900});
    dense.backingScaleFactor = 2;
    mac.screens().setScreens({standard, dense});
    // The centre decides: this frame's is at (1700, 250), within the dense screen's 1440 to 2440.
    // The next one's, (300, 250), is on the standard screen.
    EXPECT_EQ(ThumbnailCache::screenScale({1500, 100, 400, 300}), 2);
    EXPECT_EQ(ThumbnailCache::screenScale({100, 100, 400, 300}), 1);
    EXPECT_EQ(ThumbnailCache::screenScale({-5000, 100, 400, 300}), 1) << "off every screen: the main one";
    mac.screens().setScreens({});
    EXPECT_EQ(ThumbnailCache::screenScale({100, 100, 400, 300}), 2) << "no screen at all";
}

TEST_F(ThumbnailCacheTest, AFreshImageIsReusedForHalfASecondAndAForcedOneIsStoredInPlace) {
    addWindow(1);
    addWindow(2);
    EXPECT_EQ(request(1).kind(), Kind::image);
    ASSERT_EQ(captures(), 1u);
    EXPECT_EQ(capture.captureRequests()[0].width, 220); // the simulated display is not dense
    EXPECT_EQ(capture.captureRequests()[0].height, 110);
    request(2);

    mac.loop().advance(0.5);
    EXPECT_EQ(request(1).kind(), Kind::image);
    EXPECT_EQ(captures(), 2u) << "exactly half a second old is still fresh";
    EXPECT_EQ(cache.keys(), (std::vector<std::uint32_t>{2, 1})) << "a fresh hit becomes the most recent";

    request(2, true);
    EXPECT_EQ(captures(), 3u) << "forced";
    EXPECT_EQ(cache.keys(), (std::vector<std::uint32_t>{2, 1})) << "a forced capture keeps its place";
    EXPECT_EQ(cache.cached(2)->capturedAt, mac.loop().now());

    // The hit at 0.5 moved window 1 in the order but did not renew its capture time, so its image
    // is now 0.75 old and is taken again.
    mac.loop().advance(0.25);
    request(1);
    EXPECT_EQ(captures(), 4u) << "three quarters of a second old";
}

TEST_F(ThumbnailCacheTest, FailedCapturesReportAndKeepWhatWasStored) {
    addWindow(1);
    request(1);
    // Makes the stored image stale; a fresh one would answer the request and no capture would be
    // tried.
    mac.loop().advance(1);
    capture.windowImages.erase(1); // the window went away while it was captured
    const Date stored = cache.cached(1)->capturedAt;

    EXPECT_EQ(request(1).kind(), Kind::unavailable);
    EXPECT_EQ(cache.cached(1)->capturedAt, stored);
    EXPECT_EQ(mac.log().countFormat("SCScreenshotManager failed for window %u: %{public}s."), 1u);
    EXPECT_TRUE(mac.log().contains("All capture paths failed for window 1.", "preview"));

    // The previews ask again and again while a window cannot be captured: told once, until the
    // window has been captured again.
    mac.loop().advance(1);
    EXPECT_EQ(request(1).kind(), Kind::unavailable);
    EXPECT_EQ(mac.log().count("All capture paths failed for window 1.", "preview"), 1u);
    EXPECT_EQ(mac.log().countFormat("SCScreenshotManager failed for window %u: %{public}s."), 1u);
    capture.windowImages[1] = SimImages::solid(400, 200, 0);
    mac.loop().advance(1);
    EXPECT_EQ(request(1).kind(), Kind::image);
    capture.windowImages.erase(1);
    // The image taken just before is fresh for half a second, so without this step the request
    // would return it instead of failing.
    mac.loop().advance(1);
    EXPECT_EQ(request(1).kind(), Kind::unavailable);
    EXPECT_EQ(mac.log().count("All capture paths failed for window 1.", "preview"), 2u);

    EXPECT_EQ(request(9).kind(), Kind::unavailable);
    EXPECT_TRUE(mac.log().contains("No SCWindow handle for window 9.", "preview"));
}

// A window forgotten by the cache may be a new window under a used number: its failure is told.
TEST_F(ThumbnailCacheTest, AForgottenWindowsFailureIsToldAgain) {
    const auto told = [&] { return mac.log().count("All capture paths failed for window 3.", "preview"); };
    // Window 3 was never added, so nothing is stored for it. Forgetting it must therefore clear
    // the record of the told failure too, not just an image.
    EXPECT_EQ(request(3).kind(), Kind::unavailable);
    EXPECT_EQ(request(3).kind(), Kind::unavailable);
    EXPECT_EQ(told(), 1u);
    cache.invalidate(3);
    EXPECT_EQ(request(3).kind(), Kind::unavailable);
    EXPECT_EQ(told(), 2u);
    cache.invalidateAll();
    EXPECT_EQ(request(3).kind(), Kind::unavailable);
    EXPECT_EQ(told(), 3u);
}

TEST_F(ThumbnailCacheTest, TheWindowServersFullImageStandsInForTheFramework) {
    // An image without a listing: the framework finds no such window, and the picture has to come
    // from the window server.
    capture.windowImages[5] = SimImages::solid(1600, 1000, 0);
    const auto result = request(5); // the framework does not list window 5
    ASSERT_EQ(result.kind(), Kind::image);
    EXPECT_EQ(result.image()->size(), (Size{1600, 1000})) << "not scaled down";
    EXPECT_TRUE(mac.log().contains("Legacy capture succeeded for window 5 after SCK miss.", "preview"));

    capture.frameworkAvailable = false;
    // Window 6 is listed and has an image, so the framework being off is what forces the other
    // path. The image comes back at 1000 x 500, not reduced to 220 x 110.
    addWindow(6);
    EXPECT_EQ(request(6).image()->size(), (Size{1000, 500}));
    EXPECT_EQ(captures(), 0u) << "without the framework only the window server is asked";
}

TEST_F(ThumbnailCacheTest, DenialIsReportedAtOnceAndLoggedOncePerStretch) {
    const std::string message = "Screen Recording permission not granted — window thumbnails unavailable.";
    addWindow(1);
    capture.granted = false;
    EXPECT_EQ(request(1).kind(), Kind::screenRecordingDenied);
    EXPECT_EQ(request(1).kind(), Kind::screenRecordingDenied);
    EXPECT_EQ(mac.log().count(message, "preview"), 1u);
    // Unlike the told failures of single windows, the denial flag survives this call, so the next
    // refused request adds no second message.
    cache.invalidateAll();
    EXPECT_TRUE(cache.hasLoggedCaptureDenial()) << "emptying the cache leaves the flag";
    request(1);
    EXPECT_EQ(mac.log().count(message, "preview"), 1u);

    capture.granted = true;
    EXPECT_EQ(request(1).kind(), Kind::image);
    capture.granted = false;
    // Forced, because the image stored by the granted request is still fresh at this same loop
    // time.
    EXPECT_EQ(request(1, true).kind(), Kind::screenRecordingDenied);
    EXPECT_EQ(mac.log().count(message, "preview"), 2u)
        << "a capture with the permission re-armed the message";
}

TEST_F(ThumbnailCacheTest, AFullCacheEvictsTheLeastRecentlyUsed) {
    struct Case {
        const char* what;
        std::uint32_t stored;
        std::size_t count;
        std::vector<std::uint32_t> firstKeys;
        std::uint32_t lastKey;
    };
    // With 50 windows held, a store first evicts the oldest, even if the stored window is already
    // held. After 1 to 50, storing 7 drops 1 and overwrites 7 in place, which leaves 49; storing 1
    // drops 1 and adds it again at the end, which gives 50.
    const Case cases[] = {
        {"a new window evicts the oldest", 51, 50, {2, 3}, 51},
        {"refreshing another window evicts the oldest and keeps its place", 7, 49, {2, 3}, 50},
        {"refreshing the oldest evicts it and re-adds it as the newest", 1, 50, {2, 3}, 1},
    };
    for (const auto& c : cases) {
        cache.invalidateAll();
        fill(50);
        cache.store(c.stored, SimImages::solid(4, 4, 0), mac.loop().now());
        EXPECT_EQ(cache.count(), c.count) << c.what;
        EXPECT_EQ(std::vector<std::uint32_t>(cache.keys().begin(), cache.keys().begin() + 2), c.firstKeys)
            << c.what;
        EXPECT_EQ(cache.keys().back(), c.lastKey) << c.what;
    }
    EXPECT_TRUE(mac.log().contains("Evicted thumbnail for window 1 (LRU).", "preview"));
    EXPECT_TRUE(mac.log().contains("Cached thumbnail for window 1. Cache size: 50.", "preview"));
}

TEST_F(ThumbnailCacheTest, AFreshHitOnTheOldestMakesTheNextOneGoFirst) {
    capture.windowImages[1] = SimImages::solid(4, 4, 0);
    fill(50);
    request(1); // fresh: moves window 1 to the newest end
    cache.store(60, SimImages::solid(4, 4, 0), mac.loop().now());
    EXPECT_EQ(cache.cached(2), nullptr);
    EXPECT_NE(cache.cached(1), nullptr);
    // 50 images of 4 x 4 pixels at 4 bytes each, 3200 bytes: the evicted image is no longer
    // counted.
    EXPECT_EQ(cache.bytesHeld(), 50u * 4 * 4 * 4);
}

TEST(ThumbnailCache, WindowListReadersTolerateMissingAndMistypedValues) {
    const PropertyDictionary good{
        {WindowInfoKey::number, std::int64_t{812}},
        {WindowInfoKey::ownerPID, std::int64_t{77}},
        {WindowInfoKey::name, "Inbox"},
        {WindowInfoKey::bounds, PropertyDictionary{{"X", 10}, {"Y", 20.5}, {"Width", 300}, {"Height", 200}}}};
    EXPECT_EQ(ThumbnailCache::windowID(good), 812u);
    EXPECT_EQ(ThumbnailCache::ownerPID(good), 77);
    EXPECT_EQ(ThumbnailCache::windowTitle(good), "Inbox");
    EXPECT_EQ(ThumbnailCache::windowBounds(good), (Rect{10, 20.5, 300, 200}));

    // A process number stored as text is not parsed, and a negative window number is refused.
    // Bounds without usable values give the zero rectangle as a whole, not a partly filled one.
    const PropertyDictionary bad{{WindowInfoKey::number, std::int64_t{-1}},
                                 {WindowInfoKey::ownerPID, "77"},
                                 {WindowInfoKey::name, 5},
                                 {WindowInfoKey::bounds, PropertyDictionary{{"X", "10"}}}};
    EXPECT_EQ(ThumbnailCache::windowID(bad), std::nullopt);
    EXPECT_EQ(ThumbnailCache::ownerPID(bad), std::nullopt);
    EXPECT_EQ(ThumbnailCache::windowTitle(bad), "");
    EXPECT_EQ(ThumbnailCache::windowBounds(bad), Rect{});
    EXPECT_EQ(ThumbnailCache::windowID({}), std::nullopt);
    EXPECT_EQ(ThumbnailCache::windowBounds({{WindowInfoKey::bounds, 4}}), Rect{});

    // A window number above 4294967295 is refused, while a process number keeps its low 32 bits:
    // 0x100000007 becomes 7.
    const PropertyDictionary wide{{WindowInfoKey::number, std::int64_t{5000000000}},
                                  {WindowInfoKey::ownerPID, std::int64_t{0x100000007}}};
    EXPECT_EQ(ThumbnailCache::windowID(wide), std::nullopt) << "beyond 32 bits";
    EXPECT_EQ(ThumbnailCache::ownerPID(wide), 7) << "narrowed to 32 bits";
    EXPECT_EQ(ThumbnailCache::ownerPID({{WindowInfoKey::ownerPID, 12.0}}), 12);
}
