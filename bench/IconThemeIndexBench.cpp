// Icon theme lookups over a theme crafted in the temporary folder as anyone can craft one in their
// home: an index.theme listing 20,000 folders that all exist, with an icon in the fourth. `build`
// makes the index for it (its index file read to its byte bound, its folders listed to their bound),
// as a worker does once for each change of the theme settings; `lookup` is one icon's lookup in the
// index made. `/1` measures the same for the themes installed on this machine (Adwaita, hicolor,
// /usr/share/pixmaps) and one of Adwaita's icons.
#include "CraftedFolder.hpp"
#include "Foundation/FileIO.hpp"
#include "Platform/IconThemeIndex.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

using namespace korvane;

namespace {

const int folderCount = craftedCount(20000);

const CraftedFolder& craftedTheme() {
    static const CraftedFolder crafted("icon-theme", [](const std::filesystem::path& root) {
        const auto theme = root / "Big";
        std::string groups;
        std::filesystem::create_directories(theme);
        std::ofstream description(theme / "index.theme");
        description << "[Icon Theme]\nName=Big\nDirectories=";
        for (int i = 0; i < folderCount; ++i) {
            std::filesystem::create_directory(theme / std::to_string(i));
            description << i << ',';
            groups += "[" + std::to_string(i) + "]\nSize=48\nType=Fixed\n";
        }
        description << "\n" << groups;
        std::ofstream(theme / "3/early.png");
    });
    return crafted;
}

std::optional<std::string> readIndexFile(const std::filesystem::path& path, std::size_t maxBytes) {
    try {
        return readFileStart(path, maxBytes);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

// The settings of this run, or none when the crafted theme could not be made, which the run then
// reports.
std::optional<IconThemeSettings> settings(benchmark::State& state) {
    if (state.range(0) == 1) {
        return IconThemeSettings{"Adwaita", "", {"/usr/share/icons"}, {"/usr/share/pixmaps"}};
    }
    const CraftedFolder& folder = craftedTheme();
    if (!folder.failure().empty()) {
        state.SkipWithError(folder.failure().c_str());
        return std::nullopt;
    }
    return IconThemeSettings{"Big", "", {folder.path()}, {}};
}

std::string label(benchmark::State& state) {
    return state.range(0) == 1 ? "installed themes" : std::to_string(folderCount) + " folders";
}

void build(benchmark::State& state) {
    const auto themes = settings(state);
    if (!themes) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(IconThemeIndex(*themes, readIndexFile));
    }
    state.SetLabel(label(state));
}

void lookup(benchmark::State& state) {
    const auto themes = settings(state);
    if (!themes) {
        return;
    }
    const IconThemeIndex index(*themes, readIndexFile);
    const char* name = state.range(0) == 1 ? "folder" : "early";
    if (!index.find(name, 48)) {
        state.SkipWithError("the icon looked up is not in the index");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.find(name, 48));
    }
    state.SetLabel(label(state));
}

} // namespace

BENCHMARK(build)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(lookup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
