// Opening the settings window on the Docks page with 20 docks and 20 presets, through the first
// paint of the chosen dock's editor: under 150 ms makes the window appear at once. And opening it
// on one dock of 10,000 or 150,000 items (what drops of whole folders make), with the memory the
// open window holds and the widgets it is made of.
#include "BenchDocks.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Views/SettingsWindowHarness.hpp"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

using namespace korvane;

void BM_OpenSettingsWindowOnAnEditedDock(benchmark::State& state) {
    QTemporaryDir data;
    DesktopPlatform platform;
    // The services a settings window reads, as the settings window's tests make them.
    test::SettingsWindowHarness services(platform, data.path().toStdString());
    for (int i = 0; i < 20; ++i) {
        services.registry.addDock(benchDock(i));
        services.registry.addPreset(DockPreset({.name = "Preset " + std::to_string(i),
                                                .hotkeyModifiers = 0x100,
                                                .hotkeyKeyCode = static_cast<std::uint32_t>(i + 1)}));
    }
    for (auto _ : state) {
        const auto window = services.open(SettingsView::Section::docks);
        window->findChild<QComboBox*>(QStringLiteral("DockPicker"))->activated(19);
        window->show();
        QImage frame(window->size(), QImage::Format_ARGB32_Premultiplied);
        window->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_OpenSettingsWindowOnAnEditedDock)->Unit(benchmark::kMillisecond);

// The bytes the process has allocated and not yet freed: what a window holds while it is open,
// whatever the allocator kept from earlier rounds.
double allocatedBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

void BM_OpenSettingsWindowOnALargeDock(benchmark::State& state) {
    QTemporaryDir data;
    DesktopPlatform platform;
    test::SettingsWindowHarness services(platform, data.path().toStdString());
    services.registry.addDock(largeBenchDock(state.range(0)));
    double held = 0;
    qsizetype widgets = 0;
    for (auto _ : state) {
        const double before = allocatedBytes();
        const auto window = services.open(SettingsView::Section::docks);
        window->findChild<QComboBox*>(QStringLiteral("DockPicker"))->activated(0);
        window->show();
        QImage frame(window->size(), QImage::Format_ARGB32_Premultiplied);
        window->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
        held = std::max(held, allocatedBytes() - before);
        widgets = window->findChildren<QWidget*>().size();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["held_MB"] = held / 1e6;
    state.counters["widgets"] = static_cast<double>(widgets);
}
BENCHMARK(BM_OpenSettingsWindowOnALargeDock)->Arg(10'000)->Arg(150'000)->Unit(benchmark::kMillisecond);

} // namespace
