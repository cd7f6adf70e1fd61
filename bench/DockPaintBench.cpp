// Painting one frame of a 40-item dock with one hovered (magnified) item, offscreen: under 2 ms
// keeps magnification at 60 frames a second.
#include "Platform/DesktopPlatform.hpp"
#include "Services/AppIconOverrideStore.hpp"
#include "Services/DockRegistry.hpp"
#include "Services/RunningAppsMonitor.hpp"
#include "Services/ScreenMonitor.hpp"
#include "Services/SystemDockReader.hpp"
#include "Views/DockBarWidget.hpp"
#include "Views/DockPanelPresentation.hpp"
#include "Views/DockPreviewPresenter.hpp"
#include "Views/DorezOrozView.hpp"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace korvane;

// Forty items of every kind that draws an icon: applications, executables, folders, files, links.
DockConfiguration fortyItemDock() {
    const std::vector<DockItem::Kind> kinds = {
        DockItem::Kind::app(Url::fileUrl("/usr/share/applications/debian-xterm.desktop")),
        DockItem::Kind::app(Url::fileUrl("/usr/bin/xterm")),
        DockItem::Kind::file(Url::fileUrl("/usr/share", true)),
        DockItem::Kind::file(Url::fileUrl("/etc/hostname")),
        DockItem::Kind::url(*Url::parse("https://example.org/")),
    };
    std::vector<DockItem> items;
    for (int i = 0; i < 40; ++i) {
        items.emplace_back(kinds[static_cast<std::size_t>(i) % kinds.size()], std::nullopt, std::nullopt,
                           i % 7 == 0 ? 3 : 0);
    }
    return DockConfiguration({.name = "Forty", .showUnpinnedRunningApps = false, .items = items});
}

void BM_PaintFortyItemDockWithOneHovered(benchmark::State& state) {
    DesktopPlatform platform;
    QTemporaryDir data;
    ScreenMonitor screens(platform.screens(), platform.notificationCenter());
    DockRegistry registry(screens, data.path().toStdString(), platform.scheduler(),
                          platform.userDefaults().standard());
    RunningAppsMonitor runningApps(platform.workspace(), platform.scheduler());
    SystemDockReader systemDock(platform.distributedNotificationCenter(), platform.scheduler());
    DockPanelPresentation presentation(true);
    NullDockPreviewPresenter previews;
    const DockConfiguration dock = fortyItemDock();
    auto view = std::make_shared<DorezOrozView>(
        dock,
        DorezOrozView::Environment{registry, runningApps, systemDock, presentation,
                                   AppIconOverrideStore::shared(), previews, platform.scheduler()},
        DockBarState::make(AppIconOverrideStore::shared()));
    const Size size = DockEdgeLayout::panelSize(dock, DorezOrozView::metrics(view->displayRows(), dock));
    QWidget host;
    host.resize(static_cast<int>(size.width), static_cast<int>(size.height));
    DockBarWidget bar(&host, platform.scheduler(), platform.x11());
    bar.setGeometry(host.rect());
    bar.setView(view);
    // The icons are resolved on a later turn of the loop; the hovered icon then settles.
    view->pointerEnteredRow(view->displayRows()[20].id(), {});
    for (int turn = 0; turn < 100; ++turn) {
        QCoreApplication::processEvents();
    }
    QImage frame(bar.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        bar.refresh();
        frame.fill(Qt::transparent);
        bar.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PaintFortyItemDockWithOneHovered)->Unit(benchmark::kMicrosecond);

} // namespace
