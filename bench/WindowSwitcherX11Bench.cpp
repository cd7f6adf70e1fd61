// The window switcher and Window Snap on a real X server: from the Alt+Tab press reaching korvane
// to the overlay being viewable on the server with 30 windows open (thumbnails may fill in after;
// the first paint is reported beside it), and restoring a layout of 20 terminal windows. Runs under
// its own Xvfb and openbox; without them it says so and measures nothing.
#include "Platform/DesktopPlatform.hpp"
#include "Services/RurudeDezeManager.hpp"
#include "Services/ScreenCapturePermissionMonitor.hpp"
#include "Services/ScreenMonitor.hpp"
#include "Views/QtAltTabOverlayPanel.hpp"
#include "Views/WindowPreview/AltTabOverlayController.hpp"
#include "Views/WindowPreview/SharedAltTabWindowSource.hpp"
#include "X11/X11Connection.hpp"
#include "XSession.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

namespace {

using namespace korvane;

struct Fixture {
    DesktopPlatform* host = nullptr;
    std::vector<test::ChildProcess> terminals;
};

Fixture* fixture = nullptr;

// Runs the loop until `done` holds or a bound passes; false on the bound. Between looks it sleeps
// a millisecond, leaving the processor to the X server and the clients being measured.
bool runUntil(const std::function<bool()>& done, int boundMilliseconds = 10'000) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done()) {
            return true;
        }
        if (clock.elapsed() > boundMilliseconds) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void settle(int milliseconds) {
    runUntil([] { return false; }, milliseconds);
}

// Notes when a widget first paints.
class FirstPaint final : public QObject {
public:
    std::optional<std::chrono::steady_clock::time_point> at;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !at) {
            at = std::chrono::steady_clock::now();
        }
        return QObject::eventFilter(watched, event);
    }
};

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool viewable(xcb_connection_t* c, xcb_window_t window) {
    auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool result = reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return result;
}

MonitoredEvent altTab() {
    MonitoredEvent event;
    event.keyCode = AltTabOverlayController::tabKeyCode;
    event.modifierFlags = EventModifierFlag::option;
    return event;
}

void switcherMappedAfterTheKey(benchmark::State& state) {
    DesktopPlatform& host = *fixture->host;
    // Made at start-up in korvane, so before the key here too.
    QtAltTabOverlayPanelFactory panels(host.x11());
    // The application's own source: the shared window list and thumbnail cache.
    SharedAltTabWindowSource windows(ScreenCapturePermissionMonitor::shared());
    AltTabOverlayController controller(host.accessibility(), host.eventMonitors(), host.screens(),
                                       ScreenCapturePermissionMonitor::shared(), panels, windows);
    settle(500); // the loop runs a while after start-up before anyone presses Alt+Tab
    xcb_connection_t* c = host.x11()->connection();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        controller.handleKeyDown(altTab());
        auto& widget = dynamic_cast<QWidget&>(*controller.panel());
        FirstPaint paint;
        widget.installEventFilter(&paint);
        const auto window = static_cast<xcb_window_t>(widget.winId());
        // Asked before the loop runs again: what the loop does next comes after the mapping.
        if (!viewable(c, window) && !runUntil([&] { return viewable(c, window); })) {
            state.SkipWithError("the overlay never became viewable");
            break;
        }
        state.SetIterationTime(millisecondsSince(start) / 1000);
        runUntil([&] { return paint.at.has_value(); });
        state.counters["first_paint_ms"] =
            std::chrono::duration<double, std::milli>(paint.at.value_or(start) - start).count();
        widget.removeEventFilter(&paint);
        // The thumbnails of this opening arrive before it closes, and the terminals redraw after.
        settle(2'000);
        controller.dismiss();
        runUntil([&] { return !viewable(c, window); });
        settle(1'000);
    }
}

std::size_t listedWindowCount(DesktopPlatform& host) {
    return host.windowList().copyWindowInfo(0, 0).value_or(std::vector<PropertyDictionary>{}).size();
}

void restoreTwentyWindows(benchmark::State& state) {
    DesktopPlatform& host = *fixture->host;
    // Exactly 20 terminals are restored: the last ten of the switcher's thirty go first.
    if (fixture->terminals.size() > 20) {
        fixture->terminals.erase(fixture->terminals.begin() + 20, fixture->terminals.end());
        runUntil([&] { return listedWindowCount(host) <= 20; }, 30'000);
    }
    ScreenMonitor screens(host.screens(), host.notificationCenter());
    DockRegistry registry(screens, DockRegistry::appSupportURL(), host.scheduler(),
                          host.userDefaults().standard());
    AccessibilityPermissionMonitor monitor(host.accessibility(), host.workspace(), host.notificationCenter(),
                                           host.scheduler());
    RurudeDezeManager manager(registry, monitor, RurudeDezeManager::Facilities::of(host));
    // Two layouts 40 points apart, restored in turn, so every restore really moves every window.
    const WindowLayout here = manager.captureLayout("here");
    WindowLayout there = here;
    for (auto& entry : there.entries) {
        entry.frame = CGRectCodable(entry.frame.cgRect().offsetBy(40, 30));
    }
    if (here.entries.size() != fixture->terminals.size()) {
        state.SkipWithError("not every terminal was captured");
        return;
    }
    bool toThere = true;
    for (auto _ : state) {
        std::optional<WindowLayout::RestoreResult> result;
        manager.restoreLayout(toThere ? there : here,
                              [&](WindowLayout::RestoreResult r) { result = std::move(r); });
        if (!runUntil([&] { return result.has_value(); }, 60'000) || result->restored != 20) {
            state.SkipWithError("the restore did not place every window");
            break;
        }
        toThere = !toThere;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    std::string whyNot;
    auto session = test::XSession::start(whyNot);
    if (!session) {
        std::cerr << "WindowSwitcherX11Bench cannot run: " << whyNot << "\n";
        return 1;
    }
    if (!test::hasProgram("xterm")) {
        std::cerr << "WindowSwitcherX11Bench cannot run: xterm is missing\n";
        return 1;
    }
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_DIRS", home.filePath("system").toUtf8());
    std::filesystem::create_directories(home.filePath("data/applications").toStdString());
    std::ofstream(home.filePath("data/applications/xterm.desktop").toStdString())
        << "[Desktop Entry]\nType=Application\nName=XTerm\nExec=xterm\nStartupWMClass=XTerm\n";
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    DesktopPlatform host;
    Fixture f{&host, {}};
    // 30 windows on screen while the switcher opens; the first 20 are restored.
    for (int i = 0; i < 30; ++i) {
        const std::string geometry =
            "40x8+" + std::to_string(20 + (i % 6) * 150) + "+" + std::to_string(20 + (i / 6) * 120);
        f.terminals.push_back(*test::ChildProcess::start(
            {"xterm", "-title", "term " + std::to_string(i), "-geometry", geometry}));
    }
    if (!runUntil([&] { return listedWindowCount(host) >= 30; }, 60'000)) {
        std::cerr << "WindowSwitcherX11Bench cannot run: the terminals did not come up\n";
        return 1;
    }
    // Thirty terminals starting keep the server busy for a while after they are listed; the
    // switcher is measured on a settled desktop, as a person would press Alt+Tab.
    settle(3'000);
    fixture = &f;
    benchmark::RegisterBenchmark("switcherOverlayViewableAfterAltTab/30windows", switcherMappedAfterTheKey)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(8)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("restoreLayout/20windows", restoreTwentyWindows)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture = nullptr;
    return 0;
}
