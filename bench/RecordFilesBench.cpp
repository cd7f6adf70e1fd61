// Writing and loading record files: N dock files through the record-file layer, and the JSON
// encode/decode of one dock. Reports records per second.
#include "BenchDocks.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Services/RecordFileStore.hpp"
#include "SimulatedMac.hpp"

#include <benchmark/benchmark.h>

using namespace korvane;

// The docks are built once, so every round writes the same file names again and the folder does
// not grow from round to round.
static void BM_WriteThenLoadRecords(benchmark::State& state) {
    SimulatedMac mac;
    RecordFileStore store(*RecordFileStore::dataFolder(mac.folders()));
    const auto count = static_cast<int>(state.range(0));
    std::vector<DockConfiguration> docks;
    for (int i = 0; i < count; ++i) {
        docks.push_back(benchDock(i));
    }
    for (auto _ : state) {
        for (const auto& dock : docks) {
            store.writeJSON(dock, dock.id().uuidString() + ".json", "docks");
        }
        const auto loaded = store.loadCollection<DockConfiguration>("docks");
        benchmark::DoNotOptimize(loaded.data());
    }
    // One record is one dock both written and loaded: 5 rounds of 100 docks count as 500, which
    // the library divides by the measured time.
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteThenLoadRecords)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

static void BM_EncodeDock(benchmark::State& state) {
    SimulatedMac mac;
    const DockConfiguration dock = benchDock(0);
    for (auto _ : state) {
        // Times both steps, building the JSON value and formatting it as text.
        benchmark::DoNotOptimize(writeJsonPretty(encodeJson(dock)));
    }
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeDock);

static void BM_DecodeDock(benchmark::State& state) {
    SimulatedMac mac;
    // Made once outside the loop, so only parsing and decoding are timed.
    const std::string text = writeJsonPretty(encodeJson(benchDock(0)));
    for (auto _ : state) {
        // The parsed document is a temporary that lives until the end of this full expression, so
        // its root stays valid while it is decoded.
        benchmark::DoNotOptimize(decodeJson<DockConfiguration>(JsonDocument(text).root()));
    }
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeDock);
