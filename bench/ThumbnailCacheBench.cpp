// The thumbnail cache at its bound: 60 windows of a full-HD desktop captured through the cache
// (so 10 are evicted), on a standard and on a high-density display. Reports the pixel memory the
// 50 kept thumbnails hold, and the time one refresh pass of all of them takes.
#include "Services/ThumbnailCache.hpp"
#include "SimImages.hpp"
#include "SimulatedMac.hpp"

#include <benchmark/benchmark.h>

using namespace korvane;

namespace {

constexpr std::uint32_t windowCount = 60;

void addWindows(SimulatedMac& mac) {
    SimScreenCapture& capture = mac.screenCapture();
    capture.granted = true;
    for (std::uint32_t id = 1; id <= windowCount; ++id) {
        SCWindow window;
        window.windowID = id;
        window.frame = Rect(0, 0, 1920, 1080);
        window.title = "Window " + std::to_string(id);
        window.owningApplication = SCRunningApplication{10, "com.example.app", "App"};
        capture.windows.push_back(window);
        capture.windowImages[id] = SimImages::solid(1920, 1080, 0x336699FF);
    }
}

} // namespace

static void BM_ThumbnailCacheAtItsBound(benchmark::State& state) {
    SimulatedMac mac;
    Screen screen = SimScreens::makeScreen(1, Rect(0, 0, 1920, 1080));
    screen.backingScaleFactor = static_cast<double>(state.range(0));
    mac.screens().setScreens({screen});
    addWindows(mac);
    ThumbnailCache& cache = ThumbnailCache::shared();
    for (auto _ : state) {
        for (std::uint32_t id = 1; id <= windowCount; ++id) {
            cache.thumbnail(id, true,
                            [](const std::optional<Image>& image) { benchmark::DoNotOptimize(image); });
        }
        mac.loop().runPending();
    }
    state.counters["entries"] = static_cast<double>(cache.count());
    state.counters["bytes_held"] = benchmark::Counter(
        static_cast<double>(cache.bytesHeld()), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}
BENCHMARK(BM_ThumbnailCacheAtItsBound)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
