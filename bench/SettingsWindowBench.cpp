// Opening the settings window on the Docks page with 20 docks and 20 presets, through the first
// paint of the chosen dock's editor: under 150 ms makes the window appear at once.
#include "BenchDocks.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Views/SettingsWindowHarness.hpp"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

} // namespace
