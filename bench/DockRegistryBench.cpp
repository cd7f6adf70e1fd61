// Start-up load of the registry: migration check plus reading N dock files with realistic items.
// Reports records per second.
#include "BenchDocks.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Services/DockRegistry.hpp"
#include "SimulatedMac.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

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
        benchmark::DoNotOptimize(decodeJson<DockConfiguration>(JsonDocument(text).root()));
    }
}
BENCHMARK(BM_DecodeDockRecord)->Unit(benchmark::kMicrosecond);

namespace {

// A docks folder holding ten docks and one large JSON file that is no record, such as an export
// another program left there: an array of empty objects, the costliest shape to decode per byte.
void writeForeignFile(std::size_t size) {
    std::string text = "[";
    while (text.size() + 3 < size) {
        text += "{},";
    }
    text.back() = ']';
    std::filesystem::create_directories(DockRegistry::appSupportURL() / "docks");
    std::ofstream(DockRegistry::appSupportURL() / "docks" / "export.json") << text;
}

void writeDocksBesideForeignFile(SimulatedMac& mac, ScreenMonitor& screens, std::size_t foreignSize) {
    DockRegistry writer(screens, DockRegistry::appSupportURL(), mac.scheduler(),
                        mac.userDefaults().standard());
    for (int i = 0; i < 10; ++i) {
        writer.addDock(benchDock(i));
    }
    writeForeignFile(foreignSize);
}

long peakResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// A start beside a foreign file past the record bound (64 MiB: skipped unread) and just inside it
// (15 MiB: read and decoded). Reports the growth of the peak resident memory.
static void BM_RegistryLoadBesideForeignFile(benchmark::State& state) {
    SimulatedMac mac;
    ScreenMonitor screens(mac.screens(), mac.notificationCenter());
    writeDocksBesideForeignFile(mac, screens, static_cast<std::size_t>(state.range(0)) << 20);
    const long before = peakResidentKiB();
    for (auto _ : state) {
        DockRegistry registry(screens, DockRegistry::appSupportURL(), mac.scheduler(),
                              mac.userDefaults().standard());
        registry.loadFromDisk();
        benchmark::DoNotOptimize(registry.docks->size());
    }
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(peakResidentKiB() - before) / 1024;
}
BENCHMARK(BM_RegistryLoadBesideForeignFile)->Arg(64)->Arg(15)->Unit(benchmark::kMillisecond);

// Delete Dock beside the same 64 MiB foreign file, after the start: one dock added and removed.
static void BM_RemoveDockBesideForeignFile(benchmark::State& state) {
    SimulatedMac mac;
    ScreenMonitor screens(mac.screens(), mac.notificationCenter());
    writeDocksBesideForeignFile(mac, screens, std::size_t{64} << 20);
    DockRegistry registry(screens, DockRegistry::appSupportURL(), mac.scheduler(),
                          mac.userDefaults().standard());
    registry.loadFromDisk();
    for (auto _ : state) {
        state.PauseTiming();
        const DockConfiguration dock = benchDock(10);
        registry.addDock(dock);
        state.ResumeTiming();
        registry.removeDock(dock.id());
    }
}
BENCHMARK(BM_RemoveDockBesideForeignFile)->Unit(benchmark::kMillisecond);
