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
#include <unistd.h>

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

namespace {

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// A dock record a little under 15 MiB, inside the record bound: file items under long paths. With
// `longInteger`, it also holds one integer past 64 bits under a key the decoder reads none from (a
// later version's), so that it still loads.
std::string largeDockRecord(bool longInteger) {
    const auto dockOf = [](std::size_t count) {
        DockConfiguration dock = benchDock(0);
        dock.items.clear();
        for (std::size_t i = 0; i < count; ++i) {
            dock.items.emplace_back(
                DockItem::Kind::file(Url::fileUrl("/home/someone/Documents/Projects/" +
                                                      std::string(100, 'n') + std::to_string(i) + ".pdf",
                                                  false)),
                "Report " + std::to_string(i), std::nullopt);
        }
        return writeJsonPretty(encodeJson(dock));
    };
    const std::size_t perThousand = dockOf(1000).size();
    std::string text = dockOf((std::size_t{15} << 20) * 1000 / perThousand * 99 / 100);
    if (longInteger) {
        text.insert(text.find('\n') + 1, "  \"later\" : 18446744073709551616,\n");
    }
    return text;
}

} // namespace

// A start with one such record, without and with the integer past 64 bits. Reports the growth of
// the peak resident memory over the file's size, and what stays resident with the dock loaded.
static void BM_RegistryLoadLargeRecord(benchmark::State& state) {
    SimulatedMac mac;
    ScreenMonitor screens(mac.screens(), mac.notificationCenter());
    const std::string text = largeDockRecord(state.range(0) != 0);
    std::filesystem::create_directories(DockRegistry::appSupportURL() / "docks");
    std::ofstream(DockRegistry::appSupportURL() / "docks" / "large.json") << text;
    const long before = peakResidentKiB();
    const long residentBefore = residentKiB();
    long residentWithDock = 0;
    std::size_t items = 0;
    for (auto _ : state) {
        DockRegistry registry(screens, DockRegistry::appSupportURL(), mac.scheduler(),
                              mac.userDefaults().standard());
        registry.loadFromDisk();
        items = registry.docks->empty() ? 0 : registry.docks->front().items.size();
        residentWithDock = residentKiB();
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["file_MiB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["peak_rss_growth_per_file"] =
        static_cast<double>(peakResidentKiB() - before) * 1024 / static_cast<double>(text.size());
    state.counters["resident_with_dock_MiB"] = static_cast<double>(residentWithDock - residentBefore) / 1024;
}
BENCHMARK(BM_RegistryLoadLargeRecord)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// An edit of a small dock saved beside a dock of 150,000 items with long paths whose save was
// refused for its size (its text is past the record bound even compact): the refused dock is
// written again at its own next save and at the quit, not at this one.
static void BM_SaveBesideARefusedLargeDock(benchmark::State& state) {
    SimulatedMac mac;
    ScreenMonitor screens(mac.screens(), mac.notificationCenter());
    DockRegistry registry(screens, DockRegistry::appSupportURL(), mac.scheduler(),
                          mac.userDefaults().standard());
    registry.loadFromDisk();
    DockConfiguration large = largeBenchDock(150'000);
    for (auto& item : large.items) {
        item.displayName = std::string(100, 'n');
    }
    const bool refused = !RecordFileStore::fitsInRecordFile(large);
    registry.addDock(large);
    DockConfiguration small = benchDock(0);
    registry.addDock(small);
    for (auto _ : state) {
        small.name = "Edited " + std::to_string(state.iterations());
        registry.updateDock(small);
    }
    state.counters["large_dock_refused"] = refused ? 1 : 0;
}
BENCHMARK(BM_SaveBesideARefusedLargeDock)->Unit(benchmark::kMillisecond);
