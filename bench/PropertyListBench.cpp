// Reading and writing preference files at the bounds the reader sets, every text built to collide
// in libplist's hash tables ("aB" and "b!" hash alike) along a common prefix: what a hostile file
// costs at each start and each save.
#include "Foundation/PropertyList.hpp"
#include "Foundation/PropertyListReading.hpp"
#include "Foundation/PropertyListScreen.hpp"

#include <benchmark/benchmark.h>

using namespace korvane;

namespace {

std::string collidingText(std::size_t index, std::size_t prefix) {
    std::string text(prefix, 'p');
    for (int bit = 0; bit < 12; ++bit) {
        text += (index >> bit & 1) != 0 ? "b!" : "aB";
    }
    return text;
}

// A dictionary of as many colliding keys as one may hold, or an array of as many colliding texts
// as a file may hold, their bytes filling what texts may take.
Bytes hostileFile(bool dictionary) {
    std::string body;
    if (dictionary) {
        const std::size_t prefix = maxPropertyListTextBytes / maxPropertyListDictionaryEntries - 40;
        for (std::size_t i = 0; i < maxPropertyListDictionaryEntries; ++i) {
            body += "<key>" + collidingText(i, prefix) + "</key><true/>";
        }
        body = "<dict>" + body + "</dict>";
    } else {
        const std::size_t count = maxPropertyListValues - 8;
        const std::size_t prefix = maxPropertyListTextBytes / count - 40;
        for (std::size_t i = 0; i < count; ++i) {
            body += "<string>" + collidingText(i, prefix) + "</string>";
        }
        body = "<dict><key>a</key><array>" + body + "</array></dict>";
    }
    const std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>";
    return Bytes(xml.begin(), xml.end());
}

void BM_ReadHostilePreferences(benchmark::State& state) {
    const Bytes file = hostileFile(state.range(0) != 0);
    for (auto _ : state) {
        const auto reading = readPropertyListKeepingReadableValues(file);
        if (!reading.value) {
            state.SkipWithError("the file at the bounds did not read");
            break;
        }
        benchmark::DoNotOptimize(reading.value);
    }
}
BENCHMARK(BM_ReadHostilePreferences)->ArgName("dictionary")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_WriteHostilePreferences(benchmark::State& state) {
    const auto value = readPropertyListKeepingReadableValues(hostileFile(state.range(0) != 0)).value;
    if (!value) {
        state.SkipWithError("the file at the bounds did not read");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(writePropertyList(*value));
    }
}
BENCHMARK(BM_WriteHostilePreferences)->ArgName("dictionary")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
