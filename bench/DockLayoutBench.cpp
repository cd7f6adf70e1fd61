// Laying out a 40-item dock, as happens for every dock at each launch, quit or activation of an
// application: assembling its rows (pinned items, running extras, the live-Dock widget's span)
// and turning them into metrics, a panel size and a frame on its display. Reports nanoseconds
// per relayout.
#include "Models/DockConfiguration.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "SimulatedMac.hpp"
#include "Utilities/DockDisplayItems.hpp"
#include "Utilities/DockEdgeLayout.hpp"
#include "Views/DorezOrozView.hpp"

#include <benchmark/benchmark.h>

using namespace korvane;

namespace {

Url appUrl(const std::string& name) {
    return *Url::parse("file:///Applications/" + name + ".app/");
}

DockItem item(DockItem::Kind kind) {
    return DockItem(std::move(kind), std::nullopt, std::nullopt);
}

// 34 applications, two separators, a stack and three widgets (one mirroring the system Dock).
DockConfiguration fortyItemDock() {
    DockConfiguration::Parameters p;
    for (int i = 0; i < 34; ++i) {
        p.items.push_back(item(DockItem::Kind::app(appUrl("App" + std::to_string(i)))));
        if (i == 11 || i == 23) {
            p.items.push_back(item(DockItem::Kind::separator()));
        }
    }
    p.items.push_back(item(DockItem::Kind::stack("Projects")));
    p.items.push_back(item(
        DockItem::Kind::widget(DockWidget::clock(DockWidget::ClockConfiguration::defaultConfiguration()))));
    p.items.push_back(item(DockItem::Kind::widget(DockWidget::liveDock())));
    p.items.push_back(item(DockItem::Kind::widget(DockWidget::shelf())));
    return DockConfiguration(std::move(p));
}

// Twelve running applications, half of them already pinned; eight pinned in the system Dock.
struct Inputs {
    std::vector<Url> systemDockApps;
    std::vector<Url> runningApps;
};

Inputs inputs() {
    Inputs in;
    for (int i = 0; i < 8; ++i) {
        in.systemDockApps.push_back(appUrl("System" + std::to_string(i)));
    }
    for (int i = 0; i < 12; ++i) {
        in.runningApps.push_back(
            appUrl(i % 2 == 0 ? "App" + std::to_string(i) : "Running" + std::to_string(i)));
    }
    return in;
}

void rowAssembly(benchmark::State& state) {
    SimulatedMac mac;
    const auto dock = fortyItemDock();
    const auto in = inputs();
    for (auto _ : state) {
        auto rows = DockDisplayItems::rows(dock, in.systemDockApps, in.runningApps);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(rowAssembly);

void relayout(benchmark::State& state) {
    SimulatedMac mac;
    const auto dock = fortyItemDock();
    const auto in = inputs();
    const Screen screen = mac.screens().screens().front();
    for (auto _ : state) {
        const auto rows = DockDisplayItems::rows(dock, in.systemDockApps, in.runningApps);
        const auto metrics = DockDisplayItems::metrics(rows, dock.style, dock.effectiveOrientation());
        Rect frame = DockEdgeLayout::frame(dock, screen, metrics);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(relayout);

// What a panel controller does for each dock at every publication of the running applications:
// the live rows from the monitors (running extras sorted by name), their metrics and the frame.
void controllerRelayout(benchmark::State& state) {
    SimulatedMac mac;
    const auto dock = fortyItemDock();
    const auto in = inputs();
    std::int32_t pid = 100;
    for (const auto& url : in.runningApps) {
        RunningApplication app;
        app.processIdentifier = pid++;
        app.bundleUrl = url;
        mac.workspace().running.push_back(app);
    }
    RunningAppsMonitor runningApps(mac.workspace(), mac.scheduler());
    SystemDockReader systemDock(mac.distributedNotificationCenter(), mac.scheduler());
    systemDock.persistentAppURLs = in.systemDockApps;
    const Screen screen = mac.screens().screens().front();
    for (auto _ : state) {
        const auto rows = DorezOrozView::liveRows(dock, runningApps, systemDock);
        Rect frame = DockEdgeLayout::frame(dock, screen, DorezOrozView::metrics(rows, dock));
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(controllerRelayout);

} // namespace
