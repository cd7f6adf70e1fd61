// Reading the desktop entries again, as after every change in an applications folder, over two
// crafted folders that are no real applications folder: 202,000 subfolders, and five entries of
// 63 MiB each (sparse files past their few real lines). `load` is the reading itself, which once
// ran on the main loop at every change; `loopWhileReading` is the main loop's longest gap between
// ticks of a 5 ms timer while the reader works on its own thread and hands the index back, which is
// what the user feels.
#include "CraftedFolder.hpp"
#include "Platform/DesktopEntryIndexReader.hpp"
#include "Platform/QtScheduler.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace korvane;

namespace {

const int manyFolders = craftedCount(202000);
constexpr int largeEntries = 5;
constexpr std::uintmax_t largeEntrySize = 63LL * 1024 * 1024;

// A crafted applications folder, with one real entry beside what `fill` makes.
CraftedFolder craftedApplications(const std::string& name,
                                  const std::function<void(const std::filesystem::path&)>& fill) {
    return CraftedFolder("entries-" + name, [&](const std::filesystem::path& folder) {
        std::ofstream(folder / "org.example.Real.desktop")
            << "[Desktop Entry]\nType=Application\nExec=real\n";
        fill(folder);
    });
}

const CraftedFolder& manyFoldersCrafted() {
    static const CraftedFolder crafted =
        craftedApplications("folders", [](const std::filesystem::path& folder) {
            for (int i = 0; i < manyFolders; ++i) {
                std::filesystem::create_directory(folder / std::to_string(i));
            }
        });
    return crafted;
}

const CraftedFolder& largeEntriesCrafted() {
    static const CraftedFolder crafted =
        craftedApplications("large", [](const std::filesystem::path& folder) {
            for (int i = 0; i < largeEntries; ++i) {
                const auto path = folder / ("org.example.Large" + std::to_string(i) + ".desktop");
                std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=Large\nExec=large\n";
                std::filesystem::resize_file(path, largeEntrySize);
            }
        });
    return crafted;
}

const CraftedFolder& crafted(std::int64_t which) {
    return which == 0 ? manyFoldersCrafted() : largeEntriesCrafted();
}

std::string label(std::int64_t which) {
    return which == 0 ? std::to_string(manyFolders) + " folders" : "five 63 MiB entries";
}

// The crafted folder for this run, or none when it could not be made, which the run then reports.
const std::filesystem::path* craftedFolder(benchmark::State& state) {
    const CraftedFolder& folder = crafted(state.range(0));
    if (!folder.failure().empty()) {
        state.SkipWithError(folder.failure().c_str());
        return nullptr;
    }
    return &folder.path();
}

void load(benchmark::State& state) {
    const auto* folder = craftedFolder(state);
    if (folder == nullptr) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(DesktopEntryIndex::load({*folder}));
    }
    state.SetLabel(label(state.range(0)));
}

void loopWhileReading(benchmark::State& state) {
    const auto* folder = craftedFolder(state);
    if (folder == nullptr) {
        return;
    }
    QtScheduler loop;
    double longestGap = 0;
    for (auto _ : state) {
        bool handedBack = false;
        DesktopEntryIndexReader reader({*folder}, loop, [&](DesktopEntryIndex) { handedBack = true; });
        QElapsedTimer sinceTick;
        sinceTick.start();
        double gap = 0;
        const Cancellable ticks = loop.every(0.005, [&] {
            gap = std::max(gap, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        reader.read();
        while (!handedBack) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        longestGap = std::max(longestGap, gap);
    }
    state.counters["longestGapMs"] = longestGap;
    state.SetLabel(label(state.range(0)));
}

} // namespace

BENCHMARK(load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(loopWhileReading)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
