// Opening the popover of a stack of 5,000 files must not hold up the loop: the work before the
// first frame is building the popover's view and listing every child (its label, for the grid's
// model), with no icon resolved. A drop of 5,000 files onto such a stack, all already there or
// all new, checks every one against the children once.
#include "SimulatedMac.hpp"
#include "Views/FolderPopoverView.hpp"

#include <benchmark/benchmark.h>

using namespace korvane;

namespace {

constexpr int childCount = 5000;

std::vector<Url> files(const std::string& folder) {
    std::vector<Url> urls;
    for (int i = 0; i < childCount; ++i) {
        urls.push_back(Url::fileUrl("/home/user/" + folder + "/file " + std::to_string(i) + ".txt"));
    }
    return urls;
}

DockItem stackOf(const std::vector<Url>& urls) {
    std::vector<DockItem> children;
    for (const auto& url : urls) {
        children.emplace_back(DockItem::Kind::file(url), std::nullopt, std::nullopt);
    }
    return DockItem(DockItem::Kind::stack("Downloads"), std::nullopt, std::nullopt, 0, std::move(children));
}

} // namespace

static void BM_FolderPopoverOpen(benchmark::State& state) {
    SimulatedMac mac;
    const DockItem stack = stackOf(files("Downloads"));
    for (auto _ : state) {
        FolderPopoverView popover(stack, DockStyle::defaultStyle(), [](const DockItem&) {});
        popover.appear();
        std::vector<std::string> labels;
        labels.reserve(popover.children().size());
        for (const auto& child : popover.children()) {
            labels.push_back(child.label());
        }
        benchmark::DoNotOptimize(labels);
        benchmark::DoNotOptimize(popover.popoverWidth());
    }
}
BENCHMARK(BM_FolderPopoverOpen)->Unit(benchmark::kMillisecond);

static void BM_FolderPopoverDrop(benchmark::State& state) {
    SimulatedMac mac;
    const auto held = files("Downloads");
    const auto dropped = state.range(0) == 0 ? held : files("Desktop");
    std::size_t children = 0;
    FolderPopoverView popover(stackOf(held), DockStyle::defaultStyle(),
                              [&](const DockItem& item) { children = item.children.size(); });
    for (auto _ : state) {
        popover.append(dropped);
    }
    state.counters["children"] = static_cast<double>(children);
}
BENCHMARK(BM_FolderPopoverDrop)->Arg(0)->Arg(1)->ArgNames({"new"})->Unit(benchmark::kMillisecond);
