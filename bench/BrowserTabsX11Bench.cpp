// The window-preview popover of a browser window with 50 tabs, read from the accessibility bus:
// the time from the show request until its 50 cards are drawn, and the main loop's longest stall
// (its longest single turn) while the popover stays open through two reloads of its list; the same
// beside a second browser that is stopped; and selecting and closing a tab from its card. Runs
// under its own Xvfb, openbox and accessibility bus, with the made-up tab strip of narrow Firefox
// tabs (the page after the strip). KORVANE_BENCH_BROWSER=firefox-esr (or chromium) measures the
// real browser instead, with 50 local pages in a fresh profile; the stopped browser is always the
// made-up strip.
#include "AccessibilityBus.hpp"
#include "Chromium.hpp"
#include "Firefox.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Services/BrowserTabEnumerator.hpp"
#include "Services/WindowEnumerator.hpp"
#include "TestClient.hpp"
#include "Utilities/WindowPreviewActions.hpp"
#include "Views/PreviewPopoverWidget.hpp"
#include "Views/QtPreviewPanelWindow.hpp"
#include "Views/WindowPreview/FloatingDockPreviewPresenter.hpp"
#include "Views/WindowPreview/PreviewPopoverModel.hpp"
#include "XSession.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace {

using namespace korvane;

constexpr int tabCount = 50;
// Two reloads of the popover's list (every fourth pass of 0.4 s) and a little more.
constexpr qint64 openMilliseconds = 3600;

Url entryUrl;
// A second browser (the stand-in, known as another one), stopped for the benchmark of a popover
// beside a browser that does not answer.
Url strandedUrl;
pid_t strandedPid = 0;

// Runs the loop until `done` or the bound passes, noting its longest turn; false when the bound passed.
template <class Done> bool pumpUntil(Done done, qint64 milliseconds, qint64* longestTurn = nullptr) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) {
            return false;
        }
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (longestTurn != nullptr) {
            *longestTurn = std::max(*longestTurn, turn.nsecsElapsed());
        }
    }
    return true;
}

// The browser's window as listed now.
SystemWindow browserWindow(const Url& url) {
    std::optional<std::vector<SystemWindow>> windows;
    WindowEnumerator::shared().invalidate();
    WindowEnumerator::shared().previewWindows(url, [&](std::vector<SystemWindow> list) { windows = list; });
    pumpUntil([&] { return windows.has_value(); }, 10'000);
    return windows && !windows->empty() ? windows->front() : SystemWindow{};
}

std::vector<BrowserTab> readTabs(const SystemWindow& window) {
    std::optional<std::vector<BrowserTab>> tabs;
    BrowserTabEnumerator::tabs(
        window, [&](std::vector<BrowserTab> list) { tabs = std::move(list); }, AXReadInterest());
    pumpUntil([&] { return tabs.has_value(); }, 10'000);
    return tabs.value_or(std::vector<BrowserTab>{});
}

// Selecting a tab from its card: from the request until the browser's window shows that tab.
void selectTab(benchmark::State& state) {
    int next = 10;
    for (auto _ : state) {
        const SystemWindow window = browserWindow(entryUrl);
        const auto tabs = readTabs(window);
        if (tabs.size() < tabCount) {
            state.SkipWithError("the browser's tabs were not read");
            break;
        }
        const BrowserTab tab = tabs[static_cast<std::size_t>(next)];
        next = (next + 10) % tabCount;
        // The window's title starts with the page's, "Tnn"; a tab read while its page still loads
        // is titled by its address.
        const std::string shown = QString("T%1").arg(tab.index + 1, 2, 10, QChar('0')).toStdString();
        QElapsedTimer timer;
        timer.start();
        WindowPreviewActions::focus(PreviewItem::tab(window, tab.index, tab.title, tab.element));
        const bool selected =
            pumpUntil([&] { return browserWindow(entryUrl).title.starts_with(shown); }, 10'000);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (!selected) {
            state.SkipWithError("the tab was not selected");
            break;
        }
    }
}

// Closing a tab from its card: from the request until the browser lists one tab fewer.
void closeTab(benchmark::State& state) {
    for (auto _ : state) {
        const SystemWindow window = browserWindow(entryUrl);
        const auto tabs = readTabs(window);
        if (tabs.size() < 2) {
            state.SkipWithError("the browser's tabs were not read");
            break;
        }
        const BrowserTab tab = tabs[tabs.size() / 2];
        QElapsedTimer timer;
        timer.start();
        WindowPreviewActions::close(PreviewItem::tab(window, tab.index, tab.title, tab.element));
        const bool closed =
            pumpUntil([&] { return readTabs(browserWindow(entryUrl)).size() == tabs.size() - 1; }, 10'000);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (!closed) {
            state.SkipWithError("the tab was not closed");
            break;
        }
    }
}

void openPopoverOfFiftyTabs(benchmark::State& state) {
    auto& presenter = FloatingDockPreviewPresenter::shared();
    auto& window = dynamic_cast<QtPreviewPanelWindow&>(Platform::current().shellHost().previewPanelWindow());
    const DockItem item(DockItem::Kind::app(entryUrl), std::nullopt, std::nullopt);
    const Rect anchor(900, 8, 44, 44);
    qint64 longestTurn = 0;
    for (auto _ : state) {
        presenter.hide();
        pumpUntil([&] { return !window.isVisible(); }, 10'000);
        QElapsedTimer timer;
        timer.start();
        presenter.showDorezOroz(item, anchor, DockEdge::bottom);
        const bool listed = pumpUntil(
            [&] {
                const auto* model = presenter.previewModel();
                return model != nullptr && model->items->size() >= tabCount && window.isVisible();
            },
            10'000, &longestTurn);
        const QPixmap drawn = window.popover().grab();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (!listed || drawn.isNull()) {
            state.SkipWithError("the popover did not show the 50 tabs");
            break;
        }
        pumpUntil([] { return false; }, openMilliseconds, &longestTurn);
    }
    state.counters["longestStallMs"] = static_cast<double>(longestTurn) / 1e6;
    presenter.hide();
}

// The same beside a stopped browser, which was asked for its tabs once (and timed out) first.
void openPopoverBesideAStoppedBrowser(benchmark::State& state) {
    ::kill(strandedPid, SIGSTOP);
    QElapsedTimer timer;
    timer.start();
    const auto stranded = readTabs(browserWindow(strandedUrl));
    state.counters["stoppedBrowserReadMs"] = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (!stranded.empty()) {
        state.SkipWithError("the stopped browser answered");
    } else {
        openPopoverOfFiftyTabs(state);
    }
    ::kill(strandedPid, SIGCONT);
}

} // namespace

int main(int argc, char* argv[]) {
    std::string whyNot;
    auto session = test::XSession::start(whyNot);
    if (!session) {
        std::cerr << "BrowserTabsX11Bench cannot run: " << whyNot << "\n";
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    // The buses come up while the loop runs.
    auto bus = test::AccessibilityBus::start(home, whyNot);
    if (!bus) {
        std::cerr << "BrowserTabsX11Bench cannot run: " << whyNot << "\n";
        return 1;
    }
    const QByteArray browser = qgetenv("KORVANE_BENCH_BROWSER");
    const std::filesystem::path applications = home.filePath("data/applications").toStdString();
    std::filesystem::create_directories(applications);
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_DATA_DIRS", home.filePath("system").toUtf8());
    QString program;
    QStringList arguments;
    // The desktop-file id the browser is known by, and the class its windows carry.
    std::string id = "firefox";
    std::string windowClass = "korvane-test-tab-strip";
    if (browser.isEmpty()) {
        program = KORVANE_TAB_STRIP;
        arguments = {"--tabs", QString::number(tabCount), "--kind", "firefox", "--narrow", "--page-rows",
                     "400"};
        // KORVANE_BENCH_LONG_NAMES=K: every tab named by a page title of K euro signs (3 K bytes).
        if (const QByteArray signs = qgetenv("KORVANE_BENCH_LONG_NAMES"); !signs.isEmpty()) {
            arguments << "--long-names" << QString::fromUtf8(signs);
        }
    } else {
        // Each browser goes by the desktop-file id its Debian package installs.
        windowClass = browser.toStdString();
        id = windowClass;
        test::AccessibilityBus::enable();
        std::vector<std::string> titles;
        for (int i = 1; i <= tabCount; ++i) {
            titles.push_back(QString("T%1").arg(i, 2, 10, QChar('0')).toStdString());
        }
        const auto command = windowClass == "chromium"
                                 ? test::chromiumCommand(home.path().toStdString(), titles)
                                 : test::firefoxCommand(home.path().toStdString(), titles);
        program = QString::fromStdString(command.front());
        for (std::size_t i = 1; i < command.size(); ++i) {
            arguments << QString::fromStdString(command[i]);
        }
    }
    const auto entry = applications / (id + ".desktop");
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=" << id
                         << "\nExec=" << (browser.isEmpty() ? program.toStdString() : windowClass)
                         << "\nStartupWMClass=" << windowClass << "\n";
    entryUrl = Url::fileUrl(entry.string());
    const auto strandedEntry = applications / "vivaldi-stable.desktop";
    std::ofstream(strandedEntry) << "[Desktop Entry]\nType=Application\nName=Stopped\nExec=vivaldi-stable\n"
                                    "StartupWMClass=korvane-stopped-browser\n";
    strandedUrl = Url::fileUrl(strandedEntry.string());

    QProcess tabs;
    tabs.start(program, arguments);
    QProcess stranded;
    stranded.start(KORVANE_TAB_STRIP,
                   {"--tabs", "5", "--kind", "chromium", "--class", "korvane-stopped-browser"});
    DesktopPlatform platform;
    std::size_t listed = 0;
    bool asking = false;
    const bool ready = pumpUntil(
        [&] {
            if (!asking) {
                asking = true;
                WindowEnumerator::shared().invalidate();
                WindowEnumerator::shared().previewItems(entryUrl, [&](const std::vector<PreviewItem>& items) {
                    listed = items.size();
                    asking = false;
                });
            }
            return listed >= tabCount;
        },
        120'000);
    strandedPid = static_cast<pid_t>(stranded.processId());
    const bool strandedReady =
        pumpUntil([] { return readTabs(browserWindow(strandedUrl)).size() == 5; }, 120'000);
    if (!ready || !strandedReady) {
        std::cerr << "BrowserTabsX11Bench cannot run: " << listed << " cards instead of " << tabCount
                  << (strandedReady ? "" : ", and the second browser's tabs were not read") << "\n";
    } else {
        for (const auto& [name, run] :
             std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>>{
                 {"browserTabs/fiftyTabs/cardsDrawn", openPopoverOfFiftyTabs},
                 {"browserTabs/fiftyTabs/cardsDrawnBesideAStoppedBrowser", openPopoverBesideAStoppedBrowser},
                 {"browserTabs/selectTab", selectTab},
                 {"browserTabs/closeTab", closeTab}}) {
            benchmark::RegisterBenchmark(name, run)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
        }
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    tabs.kill();
    tabs.waitForFinished();
    stranded.kill();
    stranded.waitForFinished();
    return ready && strandedReady ? 0 : 1;
}
