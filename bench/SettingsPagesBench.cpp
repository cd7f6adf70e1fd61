// The settings window's page models with 20 docks and 20 presets: building the Docks page with
// a dock's editor and every card's rows (what the first paint reads), building the Presets page
// with a preset's editor, and one debounced editor save (what reaches the dock on screen); and
// the save of an item removed from a large dock.
#include "BenchDocks.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Services/DockRegistry.hpp"
#include "SimLocalKeyEventMonitors.hpp"
#include "SimulatedMac.hpp"
#include "Views/Settings/DockAppearanceCard.hpp"
#include "Views/Settings/DockBehaviorCard.hpp"
#include "Views/Settings/DockContentsCard.hpp"
#include "Views/Settings/DockPlacementCard.hpp"
#include "Views/Settings/DocksSettingsView.hpp"
#include "Views/Settings/PresetsSettingsView.hpp"

#include <benchmark/benchmark.h>

using namespace korvane;

namespace {

struct SettingsBench {
    SimulatedMac mac;
    ScreenMonitor screens{mac.screens(), mac.notificationCenter()};
    DockRegistry registry{screens, DockRegistry::appSupportURL(), mac.scheduler(),
                          mac.userDefaults().standard()};
    AppIconOverrideStore icons{DockRegistry::appSupportURL() / "icon-overrides", mac.images()};
    SimLocalKeyEventMonitors keys;

    SettingsBench() {
        for (int i = 0; i < 20; ++i) {
            registry.addDock(benchDock(i));
            registry.addPreset(DockPreset({.name = "Preset " + std::to_string(i),
                                           .hotkeyModifiers = 0x100,
                                           .hotkeyKeyCode = static_cast<std::uint32_t>(i + 1)}));
        }
    }
};

void BM_OpenDocksPage(benchmark::State& state) {
    SettingsBench bench;
    for (auto _ : state) {
        DocksSettingsView page(bench.registry, bench.mac.scheduler(), bench.icons, bench.mac.dialogs());
        page.selectDock(bench.registry.docks->back().id());
        const DockConfiguration& draft = page.editor()->draft();
        benchmark::DoNotOptimize(page.dockChoices());
        benchmark::DoNotOptimize(DockPlacementCard::screenEntries(bench.screens));
        benchmark::DoNotOptimize(DockBehaviorCard::rows(draft));
        for (std::size_t i = 0; i < DockContentsCard::listedRows(draft.items.size()); ++i) {
            benchmark::DoNotOptimize(page.editor()->itemRow(draft.items[i]).itemKindLabel());
        }
        benchmark::DoNotOptimize(DockAppearanceCard::rows(draft));
        benchmark::DoNotOptimize(DockAppearanceCard::themeSections());
    }
}
BENCHMARK(BM_OpenDocksPage)->Unit(benchmark::kMicrosecond);

void BM_OpenPresetsPage(benchmark::State& state) {
    SettingsBench bench;
    for (auto _ : state) {
        PresetsSettingsView page(bench.registry, bench.keys);
        page.selectPreset(bench.registry.presets->back().id());
        benchmark::DoNotOptimize(page.rows());
        benchmark::DoNotOptimize(page.editor()->dockToggles());
    }
}
BENCHMARK(BM_OpenPresetsPage)->Unit(benchmark::kMicrosecond);

// One edit through the debounce to the registry's published record and its file.
void BM_EditorDebouncedSave(benchmark::State& state) {
    SettingsBench bench;
    DocksSettingsView page(bench.registry, bench.mac.scheduler(), bench.icons, bench.mac.dialogs());
    page.selectDock(bench.registry.docks->front().id());
    int round = 0;
    for (auto _ : state) {
        page.editor()->edit([&](DockConfiguration& d) { d.name = "Edit " + std::to_string(++round); });
        bench.mac.loop().advance(DockEditorView::saveDelay);
    }
}
BENCHMARK(BM_EditorDebouncedSave)->Unit(benchmark::kMicrosecond);

// Removing one item of a dock of 10,000 or 150,000 items in the editor, through the debounce to
// the registry: the edit is merged into the registry's record by item id. (A record past the
// record files' size limit is refused on writing, after the merge.)
void BM_EditorRemovesAnItemOfALargeDock(benchmark::State& state) {
    SimulatedMac mac;
    ScreenMonitor screens{mac.screens(), mac.notificationCenter()};
    DockRegistry registry{screens, DockRegistry::appSupportURL(), mac.scheduler(),
                          mac.userDefaults().standard()};
    AppIconOverrideStore icons{DockRegistry::appSupportURL() / "icon-overrides", mac.images()};
    registry.addDock(largeBenchDock(state.range(0)));
    DocksSettingsView page(registry, mac.scheduler(), icons, mac.dialogs());
    page.selectDock(registry.docks->front().id());
    for (auto _ : state) {
        page.editor()->removeItem(page.editor()->draft().items.front().id());
        mac.loop().advance(DockEditorView::saveDelay);
    }
}
BENCHMARK(BM_EditorRemovesAnItemOfALargeDock)->Arg(10'000)->Arg(150'000)->Unit(benchmark::kMillisecond);

} // namespace
