// Opening the settings window on the Docks page with 20 docks and 20 presets, through the first
// paint of the chosen dock's editor: under 150 ms makes the window appear at once.
#include "BenchDocks.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Services/AccessibilityPermissionMonitor.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/ScreenCapturePermissionMonitor.hpp"
#include "Services/ScreenMonitor.hpp"
#include "Views/Settings/SettingsWindow.hpp"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace korvane;

QApplication& application() {
    static int argc = 1;
    static char name[] = "SettingsWindowBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void BM_OpenSettingsWindowOnAnEditedDock(benchmark::State& state) {
    application();
    QTemporaryDir data;
    DesktopPlatform platform;
    ScreenMonitor screens(platform.screens(), platform.notificationCenter());
    DockRegistry registry(screens, data.path().toStdString(), platform.scheduler(),
                          platform.userDefaults().standard());
    AppIconOverrideStore icons(data.path().toStdString() + "/icon-overrides", platform.images());
    AccessibilityPermissionMonitor accessibility(platform.accessibility(), platform.workspace(),
                                                 platform.notificationCenter(), platform.scheduler());
    ScreenCapturePermissionMonitor screenCapture(platform.screenCapture(), platform.workspace(),
                                                 platform.notificationCenter(), platform.scheduler());
    RurudeDezeManager snapManager(registry, accessibility, RurudeDezeManager::Facilities::of(platform));
    for (int i = 0; i < 20; ++i) {
        registry.addDock(benchDock(i));
        registry.addPreset(DockPreset({.name = "Preset " + std::to_string(i),
                                       .hotkeyModifiers = 0x100,
                                       .hotkeyKeyCode = static_cast<std::uint32_t>(i + 1)}));
    }
    const SettingsView::Environment environment{registry,
                                                accessibility,
                                                screenCapture,
                                                icons,
                                                platform.scheduler(),
                                                platform.localKeyEventMonitors(),
                                                platform.http(),
                                                platform.bundle(),
                                                platform.loginItems(),
                                                platform.userDefaults().standard(),
                                                platform.notificationCenter(),
                                                platform.workspace(),
                                                snapManager};
    for (auto _ : state) {
        SettingsWindow window(std::make_shared<SettingsView>(environment, SettingsView::Section::docks));
        window.findChild<QComboBox*>(QStringLiteral("DockPicker"))->activated(19);
        window.show();
        QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
        window.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
        window.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_OpenSettingsWindowOnAnEditedDock)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
