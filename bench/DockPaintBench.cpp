// Painting one frame of a 40-item dock with one hovered (magnified) item, offscreen: under 2 ms
// keeps magnification at 60 frames a second. And a pointer gliding along a dock of a dozen items
// or of 10,000, one row to the next: what each step costs the bar, laying out and drawing again;
// and laying out one frame of a dozen items.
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
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korvane;

// `count` items of every kind that draws an icon: applications, executables, folders, files, links.
DockConfiguration dockOf(std::int64_t count) {
    const std::vector<DockItem::Kind> kinds = {
        DockItem::Kind::app(Url::fileUrl("/usr/share/applications/debian-xterm.desktop")),
        DockItem::Kind::app(Url::fileUrl("/usr/bin/xterm")),
        DockItem::Kind::file(Url::fileUrl("/usr/share", true)),
        DockItem::Kind::file(Url::fileUrl("/etc/hostname")),
        DockItem::Kind::url(*Url::parse("https://example.org/")),
    };
    std::vector<DockItem> items;
    for (std::int64_t i = 0; i < count; ++i) {
        items.emplace_back(kinds[static_cast<std::size_t>(i) % kinds.size()], std::nullopt, std::nullopt,
                           i % 7 == 0 ? 3 : 0);
    }
    return DockConfiguration({.name = "Dock", .showUnpinnedRunningApps = false, .items = items});
}

// A dock's bar in a window as long as the dock's panel, up to the longest side X holds, with the
// services it reads on the desktop host.
struct Bar {
    explicit Bar(std::int64_t count)
        : dock(dockOf(count))
        , view(std::make_shared<DorezOrozView>(
              dock,
              DorezOrozView::Environment{registry, runningApps, systemDock, presentation,
                                         AppIconOverrideStore::shared(), previews, platform.scheduler()},
              DockBarState::make(AppIconOverrideStore::shared()))) {
        const Size size = DockEdgeLayout::panelSize(dock, DorezOrozView::metrics(view->displayRows(), dock));
        constexpr double maxWindowSide = 32766;
        host.resize(static_cast<int>(std::min(size.width, maxWindowSide)), static_cast<int>(size.height));
        bar.setGeometry(host.rect());
        bar.setView(view);
    }

    DesktopPlatform platform;
    QTemporaryDir data;
    ScreenMonitor screens{platform.screens(), platform.notificationCenter()};
    DockRegistry registry{screens, data.path().toStdString(), platform.scheduler(),
                          platform.userDefaults().standard()};
    RunningAppsMonitor runningApps{platform.workspace(), platform.scheduler()};
    SystemDockReader systemDock{platform.distributedNotificationCenter(), platform.scheduler()};
    DockPanelPresentation presentation{true};
    NullDockPreviewPresenter previews;
    DockConfiguration dock;
    std::shared_ptr<DorezOrozView> view;
    QWidget host;
    DockBarWidget bar{&host, platform.scheduler(), platform.x11()};
};

void BM_PaintFortyItemDockWithOneHovered(benchmark::State& state) {
    Bar dock(40);
    // The icons are resolved on a later turn of the loop; the hovered icon then settles.
    dock.view->pointerEnteredRow(dock.view->displayRows()[20].id(), {});
    for (int turn = 0; turn < 100; ++turn) {
        QCoreApplication::processEvents();
    }
    QImage frame(dock.bar.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        dock.bar.refresh();
        frame.fill(Qt::transparent);
        dock.bar.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PaintFortyItemDockWithOneHovered)->Unit(benchmark::kMicrosecond);

// One step of the pointer along the middle of the shown dock: it leaves a row for the next, the
// bar lays out again and the window draws what changed, as at every frame while icons grow.
void BM_GlideOverDock(benchmark::State& state) {
    Bar dock(state.range(0));
    dock.host.show();
    for (int turn = 0; turn < 100; ++turn) {
        QCoreApplication::processEvents();
    }
    std::vector<std::string> way;
    const auto& rows = dock.bar.currentLayout().rows;
    const std::size_t first = rows.size() > 12 ? rows.size() / 2 - 6 : 0;
    for (std::size_t i = first; i < std::min(rows.size(), first + 12); ++i) {
        way.push_back(rows[i].id);
    }
    std::size_t step = 0;
    for (auto _ : state) {
        dock.view->pointerExitedRow(way[step % way.size()]);
        dock.view->pointerEnteredRow(way[++step % way.size()], {});
        dock.bar.refresh();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_GlideOverDock)->Arg(12)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// Laying out a dock of a dozen items for one frame, as every frame of an animation does (a window's
// running dot coming or going on it): what the bar asks of the view before it draws.
void BM_LayOutOneFrame(benchmark::State& state) {
    Bar dock(12);
    dock.host.show();
    for (int turn = 0; turn < 100; ++turn) {
        QCoreApplication::processEvents();
    }
    const Size size{static_cast<double>(dock.bar.width()), static_cast<double>(dock.bar.height())};
    for (auto _ : state) {
        DockBarLayout layout = dock.view->layout(size, dock.platform.scheduler().now());
        benchmark::DoNotOptimize(layout);
    }
}
BENCHMARK(BM_LayOutOneFrame)->Unit(benchmark::kMicrosecond);

} // namespace
