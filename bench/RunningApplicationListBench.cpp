// Grouping the X desktop's windows into running applications, on recorded window and process
// facts (no server): 50 windows of 20 applications, their desktop entries already indexed. The
// first benchmark builds the list from nothing (every window matched), the second refreshes it
// after one window's event, as happens at every title, state or geometry change, the third reads
// the entries again and matches every window again, as after an install or an uninstall (with
// 20 and 300 entries installed).
#include "X11/RunningApplicationList.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace korvane;

namespace {

constexpr int applicationCount = 20;
constexpr int windowCount = 50;

struct Desktop {
    std::filesystem::path folder;
    DesktopEntryIndex index;
    std::vector<WindowFacts> windows;
    std::map<std::int32_t, ProcessFacts> processes;

    Desktop() {
        folder = std::filesystem::temp_directory_path() / ("korvane-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        for (int i = 0; i < applicationCount; ++i) {
            const std::string name = "app" + std::to_string(i);
            std::ofstream(folder / ("org.example." + name + ".desktop"))
                << "[Desktop Entry]\nType=Application\nName=App " << i << "\nExec=" << name
                << " %U\nStartupWMClass=App" << i << "\n";
            ProcessFacts process;
            process.executable = "/usr/bin/" + name;
            process.commandLine = {name};
            processes.emplace(1000 + i, process);
        }
        index = DesktopEntryIndex::load({folder});
        for (int i = 0; i < windowCount; ++i) {
            const int application = i % applicationCount;
            WindowFacts window;
            window.id = 0x400000 + static_cast<std::uint32_t>(i);
            window.pid = 1000 + application;
            window.instanceName = "app" + std::to_string(application);
            // A third of the applications are found by their class, the rest by their program.
            window.className = application % 3 == 0 ? "App" + std::to_string(application) : "Other";
            window.title = "Document " + std::to_string(i);
            window.frame = Rect(10.0 * i, 20.0 * i, 800, 600);
            window.client = window.frame;
            windows.push_back(window);
        }
    }
    ~Desktop() { std::filesystem::remove_all(folder); }

    std::vector<const WindowFacts*> frontToBack() const {
        std::vector<const WindowFacts*> list;
        for (const auto& window : windows) {
            list.push_back(&window);
        }
        return list;
    }
    // Each process's facts are handed in as soon as they are asked for.
    std::unique_ptr<RunningApplicationList> makeList() const {
        auto handIn = std::make_shared<RunningApplicationList*>(nullptr);
        auto list = std::make_unique<RunningApplicationList>(
            index, [this, handIn](std::int32_t pid) { (*handIn)->processRead(pid, processes.at(pid)); }, 1);
        *handIn = list.get();
        return list;
    }
};

void BM_BuildApplicationList(benchmark::State& state) {
    const Desktop desktop;
    const auto windows = desktop.frontToBack();
    for (auto _ : state) {
        auto list = desktop.makeList();
        benchmark::DoNotOptimize(list->update(windows).size());
    }
}
BENCHMARK(BM_BuildApplicationList)->Unit(benchmark::kMicrosecond);

void BM_RefreshAfterOneWindowEvent(benchmark::State& state) {
    Desktop desktop;
    const auto windows = desktop.frontToBack();
    auto list = desktop.makeList();
    list->update(windows);
    bool hidden = false;
    for (auto _ : state) {
        hidden = !hidden;
        desktop.windows[7].hidden = hidden;
        desktop.windows[7].title = hidden ? "Minimized" : "Document 7";
        benchmark::DoNotOptimize(list->update(windows).size());
    }
}
BENCHMARK(BM_RefreshAfterOneWindowEvent)->Unit(benchmark::kMicrosecond);

void BM_RematchAfterEntriesChanged(benchmark::State& state) {
    Desktop desktop;
    for (int i = applicationCount; i < state.range(0); ++i) {
        std::ofstream(desktop.folder / ("org.example.other" + std::to_string(i) + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=Other " << i << "\nExec=other" << i
            << " %F\nIcon=other\nMimeType=text/plain;\n";
    }
    const auto windows = desktop.frontToBack();
    auto list = desktop.makeList();
    list->update(windows);
    for (auto _ : state) {
        desktop.index = DesktopEntryIndex::load({desktop.folder});
        list->forgetMatches();
        benchmark::DoNotOptimize(list->update(windows).size());
    }
}
BENCHMARK(BM_RematchAfterEntriesChanged)->Arg(applicationCount)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace
