// Writing and loading record files: N dock-sized records through the record-file layer, and the
// JSON encode/decode of one record. Reports records per second.
#include "Foundation/JsonWriter.hpp"
#include "Services/RecordFileStore.hpp"
#include "SimulatedMac.hpp"

#include <benchmark/benchmark.h>

using namespace korvane;

namespace {

// A record with the size and shape of a dock file: a style, a behaviour and a dozen items.
struct DockSizedRecord {
    Json body;
};

Json makeDockJson() {
    Json items = Json::array();
    for (int i = 0; i < 12; ++i) {
        items.push_back({{"id", Uuid::random().uuidString()},
                         {"kind", {{"application", {"bundleURL", "file:///Applications/App" + std::to_string(i) + ".app/"},
                                                    {"bundleID", "com.example.app" + std::to_string(i)}}}},
                         {"customLabel", "App " + std::to_string(i)}});
    }
    return {{"id", Uuid::random().uuidString()},
            {"name", "Work"},
            {"edge", "bottom"},
            {"schemaVersion", 4},
            {"createdAt", Date(1700000000).iso8601()},
            {"modifiedAt", Date(1700000500).iso8601()},
            {"frame", {{"x", 120.5}, {"y", 0}, {"width", 640}, {"height", 72}}},
            {"behavior", {{"autoHide", false}, {"revealZoneDepth", 4}, {"hideDelay", 0.6}}},
            {"style",
             {{"iconSize", 48}, {"spacing", 6}, {"cornerRadius", 16}, {"backgroundOpacity", 0.85},
              {"colorThemeID", "classicMacOS"}, {"magnificationEnabled", true}, {"magnificationScale", 1.6}}},
            {"items", items}};
}

} // namespace

template <> struct korvane::JsonCoding<DockSizedRecord> {
    static DockSizedRecord decode(const Json& j, const std::string&) { return {j}; }
    static Json encode(const DockSizedRecord& r) { return r.body; }
};

static void BM_WriteThenLoadRecords(benchmark::State& state) {
    SimulatedMac mac;
    const RecordFileStore store(*RecordFileStore::dataFolder(mac.folders()));
    const auto count = static_cast<int>(state.range(0));
    std::vector<std::pair<std::string, DockSizedRecord>> records;
    for (int i = 0; i < count; ++i) {
        records.emplace_back(Uuid::random().uuidString() + ".json", DockSizedRecord{makeDockJson()});
    }
    for (auto _ : state) {
        for (const auto& [name, record] : records) {
            store.writeJSON(record, name, "docks");
        }
        const auto loaded = store.loadCollection<DockSizedRecord>("docks");
        benchmark::DoNotOptimize(loaded.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteThenLoadRecords)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

static void BM_EncodeRecord(benchmark::State& state) {
    const Json record = makeDockJson();
    for (auto _ : state) {
        benchmark::DoNotOptimize(writeJsonPretty(record));
    }
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeRecord);

static void BM_DecodeRecord(benchmark::State& state) {
    const std::string text = writeJsonPretty(makeDockJson());
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseJson(text));
    }
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeRecord);
