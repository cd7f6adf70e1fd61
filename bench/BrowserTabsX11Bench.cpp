// The window-preview popover of a browser window with 50 tabs, read from the accessibility bus:
// the time from the show request until its 50 cards are drawn, and the main loop's longest stall
// (its longest single turn) while the popover stays open through two reloads of its list. Runs
// under its own Xvfb, openbox and accessibility bus, with the made-up tab strip of narrow Firefox
// tabs (the page after the strip). KORVANE_BENCH_BROWSER=firefox-esr measures the real browser
// instead, with 50 local pages in a fresh profile.
#include "AccessibilityBus.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "Services/WindowEnumerator.hpp"
#include "TestClient.hpp"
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
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

using namespace korvane;

constexpr int tabCount = 50;
// Two reloads of the popover's list (every fourth pass of 0.4 s) and a little more.
constexpr qint64 openMilliseconds = 3600;

Url entryUrl;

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

// 50 local pages titled T01…T50 and a profile that opens nothing else.
QStringList firefoxArguments(const QTemporaryDir& home) {
    const std::filesystem::path pages = home.filePath("pages").toStdString();
    const std::filesystem::path profile = home.filePath("profile").toStdString();
    std::filesystem::create_directories(pages);
    std::filesystem::create_directories(profile);
    std::ofstream(profile / "user.js")
        << "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
           "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
           "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
           "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n"
           "user_pref(\"browser.tabs.warnOnClose\", false);\n";
    QStringList arguments{"--no-remote", "--profile", QString::fromStdString(profile.string())};
    for (int i = 1; i <= tabCount; ++i) {
        const QString title = QString("T%1").arg(i, 2, 10, QChar('0'));
        const auto file = pages / (title.toStdString() + ".html");
        std::ofstream(file) << "<!doctype html><title>" << title.toStdString() << "</title><p>Page "
                            << title.toStdString() << "</p>";
        arguments << QString::fromStdString("file://" + file.string());
    }
    return arguments;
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
    std::string id = "firefox";
    if (browser.isEmpty()) {
        program = KORVANE_TAB_STRIP;
        arguments = {"--tabs", QString::number(tabCount), "--kind", "firefox", "--narrow", "--page-rows",
                     "400"};
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    } else {
        program = QString::fromUtf8(browser);
        arguments = firefoxArguments(home);
        id = browser.toStdString();
        // A browser reads its tree out only once the desktop says accessibility is on.
        test::runCommand({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                          "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                          "variant:boolean:true"});
        qputenv("GNOME_ACCESSIBILITY", "1");
    }
    const auto entry = applications / (id + ".desktop");
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=" << id
                         << "\nExec=" << program.toStdString() << "\nStartupWMClass=" << id << "\n";
    entryUrl = Url::fileUrl(entry.string());

    QProcess tabs;
    tabs.start(program, arguments);
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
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
    if (!ready) {
        std::cerr << "BrowserTabsX11Bench cannot run: " << listed << " cards instead of " << tabCount << "\n";
    } else {
        benchmark::RegisterBenchmark("browserTabs/fiftyTabs/cardsDrawn", openPopoverOfFiftyTabs)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    tabs.kill();
    tabs.waitForFinished();
    return ready ? 0 : 1;
}
