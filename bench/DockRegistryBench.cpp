// Start-up load of the registry: migration check plus reading N dock files with realistic items.
// Reports records per second.
#include "BenchDocks.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Services/DockRegistry.hpp"
#include "SimulatedMac.hpp"

#include <benchmark/benchmark.h>

using namespace korvane;

static void BM_RegistryLoad(benchmark::State& state) {
    SimulatedMac mac;
    ScreenMonitor screens(mac.screens(), mac.notificationCenter());
    const auto count = static_cast<int>(state.range(0));
    {
        DockRegistry writer(screens, DockRegistry::appSupportURL(), mac.scheduler(),
                            mac.userDefaults().standard());
        for (int i = 0; i < count; ++i) {
            writer.addDock(benchDock(i));
        }
    }
    for (auto _ : state) {
        DockRegistry registry(screens, DockRegistry::appSupportURL(), mac.scheduler(),
                              mac.userDefaults().standard());
        registry.loadFromDisk();
        benchmark::DoNotOptimize(registry.docks->size());
    }
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RegistryLoad)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Parsing and decoding one dock record's text, the part of a load that does not touch the disk.
static void BM_DecodeDockRecord(benchmark::State& state) {
    SimulatedMac mac;
    const std::string text = writeJsonPretty(encodeJson(benchDock(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeJson<DockConfiguration>(parseJson(text)));
    }
}
BENCHMARK(BM_DecodeDockRecord)->Unit(benchmark::kMicrosecond);
