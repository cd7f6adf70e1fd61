// Reading the desktop entries again, as after every change in an applications folder, over two
// crafted folders that are no real applications folder: 202,000 subfolders, and five entries of
// 63 MiB each (sparse files past their few real lines). `load` is the reading itself, which once
// ran on the main loop at every change; `loopWhileReading` is the main loop's longest gap between
// ticks of a 5 ms timer while the reader works on its own thread and hands the index back, which is
// what the user feels.
#include "Platform/DesktopEntryIndexReader.hpp"
#include "Platform/QtScheduler.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace korvane;

namespace {

constexpr int manyFolders = 202000;
constexpr int largeEntries = 5;
constexpr std::uintmax_t largeEntrySize = 63LL * 1024 * 1024;

// A crafted applications folder, made once for all runs and removed at exit.
class Crafted {
public:
    Crafted(const std::string& name, const std::function<void(const std::filesystem::path&)>& fill) {
        folder_ = std::filesystem::temp_directory_path() /
                  ("korvane-entries-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "org.example.Real.desktop")
            << "[Desktop Entry]\nType=Application\nExec=real\n";
        fill(folder_);
    }
    Crafted(const Crafted&) = delete;
    Crafted& operator=(const Crafted&) = delete;
    ~Crafted() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

const Crafted& manyFoldersCrafted() {
    static const Crafted crafted("folders", [](const std::filesystem::path& folder) {
        for (int i = 0; i < manyFolders; ++i) {
            std::filesystem::create_directory(folder / std::to_string(i));
        }
    });
    return crafted;
}

const Crafted& largeEntriesCrafted() {
    static const Crafted crafted("large", [](const std::filesystem::path& folder) {
        for (int i = 0; i < largeEntries; ++i) {
            const auto path = folder / ("org.example.Large" + std::to_string(i) + ".desktop");
            std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=Large\nExec=large\n";
            std::filesystem::resize_file(path, largeEntrySize);
        }
    });
    return crafted;
}

const Crafted& crafted(std::int64_t which) {
    return which == 0 ? manyFoldersCrafted() : largeEntriesCrafted();
}

const char* label(std::int64_t which) {
    return which == 0 ? "202,000 folders" : "five 63 MiB entries";
}

void load(benchmark::State& state) {
    const auto& folder = crafted(state.range(0)).folder();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DesktopEntryIndex::load({folder}));
    }
    state.SetLabel(label(state.range(0)));
}

void loopWhileReading(benchmark::State& state) {
    const auto& folder = crafted(state.range(0)).folder();
    QtScheduler loop;
    double longestGap = 0;
    for (auto _ : state) {
        bool handedBack = false;
        DesktopEntryIndexReader reader({folder}, loop, [&](DesktopEntryIndex) { handedBack = true; });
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
