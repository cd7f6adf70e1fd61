// A drop of N files on a dock's bar (a dozen-app dock, as users make them): from the drop to the
// last item saved, each file its own item, its own write of the dock record and its own usage
// event as its load completes. The record grows with every file, so the cost grows faster than N.
#include "BenchDocks.hpp"
#include "Services/Analytics.hpp"
#include "Services/DockRegistry.hpp"
#include "SimItemProvider.hpp"
#include "SimulatedMac.hpp"
#include "Views/DockBarDrops.hpp"

#include <benchmark/benchmark.h>
#include <fstream>

using namespace korvane;

static void BM_BarDrop(benchmark::State& state) {
    SimulatedMac mac;
    mac.userDefaults().standard().set(Analytics::enabledKey, true);
    ScreenMonitor screens(mac.screens(), mac.notificationCenter());
    DockRegistry registry(screens, DockRegistry::appSupportURL(), mac.scheduler(),
                          mac.userDefaults().standard());
    const std::filesystem::path folder = mac.folders().homeDirectory() / "Downloads";
    std::filesystem::create_directories(folder);
    std::vector<Url> files;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const auto file = folder / ("file " + std::to_string(i) + ".txt");
        std::ofstream(file) << i;
        files.push_back(Url::fileUrl(file));
    }
    std::size_t items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const DockConfiguration dock = benchDock(0);
        registry.addDock(dock);
        std::vector<std::shared_ptr<SimItemProvider>> loads;
        DockBarDrops::Providers providers;
        for (const auto& url : files) {
            loads.push_back(SimItemProvider::file(url));
            providers.push_back(loads.back());
        }
        state.ResumeTiming();

        DockBarDrops(registry, dock.id(), dock.name, mac.scheduler()).handleDrop(providers);
        for (const auto& load : loads) {
            load->complete();
        }
        mac.loop().runPending();

        state.PauseTiming();
        items = registry.docks->back().items.size();
        registry.removeDock(dock.id());
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_BarDrop)->Arg(1000)->ArgNames({"files"})->Unit(benchmark::kMillisecond);
