// Reading and writing preference files at the bounds the reader sets, every text built to collide
// in libplist's hash tables ("aB" and "b!" hash alike) along a common prefix: what a hostile file
// costs at each start and each save; and screening a binary file whose trailer claims an object for
// every byte of its offset table.
#include "Foundation/Json.hpp"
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

// Two starts over a file at the bounds: the first reads it and adds its own key, which is saved
// or, where the file would be past a bound, refused and the file saved as it was; the second
// reads what was saved, whole.
void BM_TwoStartsAtTheBounds(benchmark::State& state) {
    const Bytes file = hostileFile(state.range(0) != 0);
    for (auto _ : state) {
        auto first = readPropertyListKeepingReadableValues(file).value;
        if (!first) {
            state.SkipWithError("the file at the bounds did not read");
            break;
        }
        PropertyDictionary values = *first->get<PropertyDictionary>();
        values["onboardingCompleted"] = true;
        PropertyValue kept{values};
        std::string saved;
        try {
            saved = writePropertyList(kept);
        } catch (const EncodingError&) {
            kept = *first;
            saved = writePropertyList(kept);
        }
        const auto second = readPropertyListKeepingReadableValues(Bytes(saved.begin(), saved.end()));
        if (second.value != kept) {
            state.SkipWithError("the saved file did not read back whole");
            break;
        }
    }
}
BENCHMARK(BM_TwoStartsAtTheBounds)->ArgName("dictionary")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// An empty dictionary and an offset table of one-byte offsets that claims it once for every byte.
void BM_ScreenClaimedObjects(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0)) << 20;
    const std::string head = "bplist00\xD0";
    Bytes file(head.begin(), head.end());
    file.resize(size - 32, 8);
    Bytes trailer(32, 0);
    trailer[6] = 1;
    trailer[7] = 1;
    const std::uint64_t count = size - 32 - head.size();
    for (int i = 0; i < 8; ++i) {
        trailer[8 + i] = static_cast<std::uint8_t>(count >> (56 - 8 * i));
    }
    trailer[31] = static_cast<std::uint8_t>(head.size());
    file.insert(file.end(), trailer.begin(), trailer.end());
    for (auto _ : state) {
        benchmark::DoNotOptimize(screenPropertyList(file.data(), file.size()));
    }
}
BENCHMARK(BM_ScreenClaimedObjects)->ArgName("MiB")->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace
