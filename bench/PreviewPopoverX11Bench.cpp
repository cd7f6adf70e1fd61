// Opening the window-preview popover for an application with six windows: from the moment the
// dock's hover delay ends (the show request) until its first cards are drawn. Thumbnails may come
// later. Runs under its own Xvfb and openbox with six real xterms; without them it says so and
// measures nothing.
#include "Platform/DesktopPlatform.hpp"
#include "Services/WindowEnumerator.hpp"
#include "Views/PreviewPopoverWidget.hpp"
#include "Views/QtPreviewPanelWindow.hpp"
#include "Views/WindowPreview/FloatingDockPreviewPresenter.hpp"
#include "Views/WindowPreview/PreviewPopoverModel.hpp"
#include "XSession.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <iostream>
#include <memory>
#include <vector>

namespace {

using namespace korvane;

constexpr const char* xtermEntry = "/usr/share/applications/debian-xterm.desktop";
constexpr int windowCount = 6;

DockItem xtermItem() {
    return DockItem(DockItem::Kind::app(Url::fileUrl(xtermEntry)), std::nullopt, std::nullopt);
}

// Runs the loop until `done` or the bound passes; false when the bound passed.
template <class Done> bool pumpUntil(Done done, int milliseconds = 10'000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) {
            return false;
        }
        // Handles what is pending for at most 2 ms and returns at once when nothing is, so the
        // condition is soon tested again and the polling adds little to a measured time.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

void openPopoverWithSixWindows(benchmark::State& state) {
    auto& presenter = FloatingDockPreviewPresenter::shared();
    auto& window = dynamic_cast<QtPreviewPanelWindow&>(Platform::current().shellHost().previewPanelWindow());
    const DockItem item = xtermItem();
    const Rect anchor(900, 8, 44, 44);
    for (auto _ : state) {
        presenter.hide();
        // Waited for before the clock starts: a window still visible from the previous round would
        // satisfy the visibility test below too early.
        pumpUntil([&] { return !window.isVisible(); });
        QElapsedTimer timer;
        timer.start();
        presenter.showDorezOroz(item, anchor, DockEdge::bottom);
        const bool listed = pumpUntil([&] {
            const auto* model = presenter.previewModel();
            return model != nullptr && *model->hasLoadedItems && window.isVisible();
        });
        // Drawn: the widget paints its cards into an image.
        const QPixmap drawn = window.popover().grab();
        // Read before the checks, so they are not timed. The library wants seconds: 25,000,000 ns
        // become 0.025 and are reported as 25 ms.
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        // The order matters: when the wait ran out the model may be null, and the first test keeps
        // it from being dereferenced.
        if (!listed || drawn.isNull() || presenter.previewModel()->items->size() != windowCount) {
            state.SkipWithError("the popover did not list the six xterms");
            break;
        }
    }
    presenter.hide();
}

} // namespace

int main(int argc, char* argv[]) {
    std::string whyNot;
    // Declared before the application, so the X server is up when Qt connects to it and, locals
    // being destroyed in reverse, goes away after it.
    auto session = test::XSession::start(whyNot);
    if (!session) {
        std::cerr << "PreviewPopoverX11Bench cannot run: " << whyNot << "\n";
        return 1;
    }
    // Must be set before the application is constructed, which is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    DesktopPlatform platform;
    std::vector<std::unique_ptr<QProcess>> xterms;
    for (int i = 0; i < windowCount; ++i) {
        auto& xterm = *xterms.emplace_back(std::make_unique<QProcess>());
        // The exec keeps the shell's process id, so $$ is the xterm's own pid and kill() below
        // reaches the xterm itself. The windows form three columns and two rows: number 4 goes to
        // x = 40 + 200 * 1 = 240 and y = 40 + 300 * 1 = 340.
        xterm.start("sh",
                    {"-c", QString("GIO_LAUNCHED_DESKTOP_FILE=%1 GIO_LAUNCHED_DESKTOP_FILE_PID=$$ exec xterm "
                                   "-title term%2 -geometry 60x20+%3+%4")
                               .arg(xtermEntry)
                               .arg(i)
                               .arg(40 + 200 * (i % 3))
                               .arg(40 + 300 * (i / 3))});
    }
    std::size_t listed = 0;
    const bool ready = pumpUntil(
        [&] {
            WindowEnumerator::shared().invalidate();
            // The callback writes to a variable outside the polling lambda, so an answer that
            // comes in a later pass still counts.
            WindowEnumerator::shared().previewWindowCount(Url::fileUrl(xtermEntry),
                                                          [&](std::size_t count) { listed = count; });
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            return listed == windowCount;
        },
        30'000);
    if (!ready) {
        std::cerr << "PreviewPopoverX11Bench cannot run: only " << listed << " of the xterms were listed\n";
    } else {
        benchmark::RegisterBenchmark("previewPopover/sixWindows/firstCardsDrawn", openPopoverWithSixWindows)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    // Runs on both paths, while the X session still exists; waiting lets each process end before
    // its QProcess is destroyed.
    for (auto& xterm : xterms) {
        xterm->kill();
        xterm->waitForFinished();
    }
    return ready ? 0 : 1;
}
