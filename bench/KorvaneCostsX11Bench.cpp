// What a running korvane costs on a real X server (its own Xvfb and openbox): the CPU it uses
// while idle with three docks of twelve items, as a percentage over 20 s; the CPU one window of
// another application (xlogo, on no dock and not shown on them) costs it from opening to closing,
// averaged over several rounds, with the number of times korvane's threads woke for it; and the
// CPU of a second korvane with one auto-hiding dock, polling the still pointer, beside a bare Qt
// program that wakes as often and does nothing, over the same 20 s. CPU is read as ProcessCpu
// reads it. Figures only: nothing asserts on time.
#include "XSession.hpp"
#include "main/ProcessCpu.hpp"
#include "main/XcbProperties.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <poll.h>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace {

using namespace korvane;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The managed windows and their owners, followed through the root's property events.
class ClientList {
public:
    ClientList() : c_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        clientList_ = bench::intern(c_, "_NET_CLIENT_LIST");
        wmPid_ = bench::intern(c_, "_NET_WM_PID");
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }
    ~ClientList() { xcb_disconnect(c_); }
    ClientList(const ClientList&) = delete;
    ClientList& operator=(const ClientList&) = delete;

    bool isConnected() const { return xcb_connection_has_error(c_) == 0; }

    std::size_t windowCount() { return cardinals(root_, clientList_).size(); }

    // The screen's width and height in the server's pixels.
    std::pair<int, int> screenSize() const {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        return {screen->width_in_pixels, screen->height_in_pixels};
    }

    // Puts the pointer at (x, y) on the root, in the server's pixels.
    void movePointer(std::int16_t x, std::int16_t y) {
        xcb_warp_pointer(c_, XCB_NONE, root_, 0, 0, 0, 0, x, y);
        // A round trip: the server has moved it once the answer is back.
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

    // How many managed windows `pid` owns.
    std::size_t windowsOf(pid_t pid) {
        std::size_t count = 0;
        for (const std::uint32_t window : cardinals(root_, clientList_)) {
            const auto owner = cardinals(window, wmPid_);
            count += !owner.empty() && static_cast<pid_t>(owner.front()) == pid ? 1 : 0;
        }
        return count;
    }

    // Waits for client-list changes until `done` holds; false when `bound` passes first.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
        const auto end = Clock::now() + bound;
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left.count()));
            while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
                std::free(event);
            }
        }
        return true;
    }

private:
    std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t property) {
        return bench::cardinals(c_, window, property, XCB_GET_PROPERTY_TYPE_ANY);
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_atom_t clientList_ = XCB_ATOM_NONE;
    xcb_atom_t wmPid_ = XCB_ATOM_NONE;
};

struct Fixture {
    bench::ProcessCpu cpu;
    ClientList* clients = nullptr;
};

Fixture* fixture = nullptr;

std::string uuid(std::mt19937_64& random) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) {
            text += '-';
        }
        text += hex[random() % 16];
    }
    return text;
}

// The folders of a home and the preferences of a returning user.
void prepareHome(const fs::path& home) {
    fs::create_directories(home / "data/Korvane/docks");
    fs::create_directories(home / "config/Korvane");
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(home / "config/Korvane/com.korvane.app.plist")
        << R"(<?xml version="1.0" encoding="UTF-8"?>)"
        << R"(<plist version="1.0"><dict><key>onboardingCompleted</key><true/></dict></plist>)"
        << "\n";
}

// The variables that make korvane (and every program started after) use `home`'s folders.
std::vector<std::pair<std::string, fs::path>> homeEnvironment(const fs::path& home) {
    return {{"HOME", home},
            {"XDG_DATA_HOME", home / "data"},
            {"XDG_CONFIG_HOME", home / "config"},
            {"XDG_CACHE_HOME", home / "cache"},
            {"XDG_RUNTIME_DIR", home / "runtime"}};
}

// A dock record named "Dock `number`" on `edge`, of twelve items: applications, executables,
// files and a link. It shows only its own items, so the test window's application changes nothing
// on it. `members` are added to the record as they stand.
void writeDock(const fs::path& home, std::mt19937_64& random, int number, const char* edge,
               const std::string& members = {}) {
    const char* targets[] = {
        R"({"app": {"bundleURL": "file:///usr/share/applications/debian-xterm.desktop"}})",
        R"({"app": {"bundleURL": "file:///usr/share/applications/debian-uxterm.desktop"}})",
        R"({"app": {"bundleURL": "file:///usr/share/applications/vim.desktop"}})",
        R"({"app": {"bundleURL": "file:///usr/share/applications/openbox.desktop"}})",
        R"({"app": {"bundleURL": "file:///usr/bin/xterm"}})",
        R"({"app": {"bundleURL": "file:///usr/bin/xclock"}})",
        R"({"app": {"bundleURL": "file:///usr/bin/xeyes"}})",
        R"({"file": {"url": "file:///usr/share/"}})",
        R"({"file": {"url": "file:///etc/hostname"}})",
        R"({"file": {"url": "file:///usr/share/pixmaps/openbox.png"}})",
        R"({"url": {"url": "https://example.org/"}})",
        R"({"app": {"bundleURL": "file:///usr/share/applications/python3.11.desktop"}})",
    };
    const std::string id = uuid(random);
    std::string items;
    for (const char* target : targets) {
        items += (items.empty() ? "" : ", ") + std::string(R"({"id": ")") + uuid(random) + R"(", "kind": )" +
                 target + R"(, "badgeCount": 0, "children": []})";
    }
    std::ofstream(home / "data/Korvane/docks" / (id + ".json"))
        << R"({"id": ")" << id << R"(", "name": "Dock )" << number
        << R"(", "frame": {"x": 0, "y": 0, "width": 400, "height": 72}, "dockEdge": ")" << edge
        << R"(", "showUnpinnedRunningApps": false, "items": [)" << items << "]" << members << "}\n";
}

// A returning user's home with three docks (bottom, left, right). The docks hide over full-screen
// windows, as they do by default, so every visibility check looks at the windows.
void writeHome(const fs::path& home) {
    prepareHome(home);
    std::mt19937_64 random(26);
    const char* edges[] = {"bottom", "left", "right"};
    for (int d = 0; d < 3; ++d) {
        writeDock(home, random, d, edges[d]);
    }
}

// A home with one dock at the bottom that hides itself. It does not stay shown over the bare
// desktop, so every poll goes past the desktop's rule to the pointer, as it does among windows.
void writeAutoHideHome(const fs::path& home) {
    prepareHome(home);
    std::mt19937_64 random(27);
    writeDock(home, random, 0, "bottom",
              R"(, "behavior": {"autoHide": true, "stayVisibleOnDesktop": false})");
}

void idleCpuWithThreeDocks(benchmark::State& state) {
    constexpr auto span = std::chrono::seconds(20);
    for (auto _ : state) {
        const double before = fixture->cpu.nanoseconds();
        std::this_thread::sleep_for(span);
        const double used = fixture->cpu.nanoseconds() - before;
        state.SetIterationTime(std::chrono::duration<double>(span).count());
        state.counters["idle_cpu_percent"] = 100.0 * used / std::chrono::nanoseconds(span).count();
    }
}

// One round: the window opens, stays a second, closes, and korvane has a second to follow. What
// korvane would have used idle over the round's length is taken off.
void windowOpenedAndClosed(benchmark::State& state) {
    ClientList& clients = *fixture->clients;
    constexpr auto quiet = std::chrono::seconds(5);
    double idleRate = fixture->cpu.nanoseconds();
    double idleWakeRate = fixture->cpu.timeslices();
    std::this_thread::sleep_for(quiet);
    idleRate = (fixture->cpu.nanoseconds() - idleRate) / std::chrono::nanoseconds(quiet).count();
    idleWakeRate = (fixture->cpu.timeslices() - idleWakeRate) / std::chrono::nanoseconds(quiet).count();
    double total = 0;
    double wakeUps = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double before = fixture->cpu.nanoseconds();
        const double slicesBefore = fixture->cpu.timeslices();
        // xlogo names no process on its window: it is the one window more.
        const std::size_t without = clients.windowCount();
        auto client = test::ChildProcess::start({"xlogo", "-geometry", "300x300+500+300"});
        if (!client || !clients.waitUntil([&] { return clients.windowCount() == without + 1; },
                                          std::chrono::seconds(20))) {
            state.SkipWithError("the test window was never managed");
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        client->stop();
        if (!clients.waitUntil([&] { return clients.windowCount() == without; }, std::chrono::seconds(20))) {
            state.SkipWithError("the test window never went");
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        const double used = fixture->cpu.nanoseconds() - before - idleRate * elapsed;
        state.SetIterationTime(used / 1e9);
        total += used;
        wakeUps += fixture->cpu.timeslices() - slicesBefore - idleWakeRate * elapsed;
    }
    const double rounds = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["korvane_cpu_ms_per_window"] = total / 1e6 / rounds;
    state.counters["korvane_wake_ups_per_window"] = wakeUps / rounds;
    state.counters["idle_cpu_percent_before"] = 100.0 * idleRate;
}

// A second korvane, with one auto-hiding dock, left alone with the pointer resting in the middle
// of the screen, away from every dock: its dock has hidden and each poll finds the pointer where it
// was. Beside it runs the bare program that only wakes as often; both are measured over the same
// span, so the machine's load weighs on both alike.
void idleCpuWithAutoHideDock(benchmark::State& state) {
    ClientList& clients = *fixture->clients;
    const fs::path home = fs::temp_directory_path() / ("korvane-costs-autohide-" + std::to_string(getpid()));
    writeAutoHideHome(home);
    // Its own folders, so it is not the instance already running.
    std::vector<std::string> command{"env"};
    for (const auto& [name, value] : homeEnvironment(home)) {
        command.push_back(name + "=" + value.string());
    }
    command.emplace_back(KORVANE_EXECUTABLE);
    auto korvane = test::ChildProcess::start(command);
    auto bare = test::ChildProcess::start({BARE_QT_POLLER});
    if (!korvane || !bare ||
        !clients.waitUntil([&] { return clients.windowsOf(korvane->pid()) >= 1; },
                           std::chrono::seconds(60))) {
        state.SkipWithError("the auto-hiding dock never showed, or the bare program did not start");
    } else {
        const auto [width, height] = clients.screenSize();
        clients.movePointer(static_cast<std::int16_t>(width / 2), static_cast<std::int16_t>(height / 2));
        // Start-up's later turns are over, and the dock has hidden, before anything is measured.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        bench::ProcessCpu korvaneCpu(korvane->pid());
        bench::ProcessCpu bareCpu(bare->pid());
        constexpr auto span = std::chrono::seconds(20);
        const double seconds = std::chrono::duration<double>(span).count();
        for (auto _ : state) {
            const double korvaneBefore = korvaneCpu.nanoseconds();
            const double bareBefore = bareCpu.nanoseconds();
            const double korvaneSlices = korvaneCpu.timeslices();
            const double bareSlices = bareCpu.timeslices();
            std::this_thread::sleep_for(span);
            const double korvaneUsed = korvaneCpu.nanoseconds() - korvaneBefore;
            const double bareUsed = bareCpu.nanoseconds() - bareBefore;
            state.SetIterationTime(seconds);
            state.counters["korvane_cpu_percent"] = 100.0 * korvaneUsed / (seconds * 1e9);
            state.counters["bare_cpu_percent"] = 100.0 * bareUsed / (seconds * 1e9);
            state.counters["korvane_to_bare"] = bareUsed > 0 ? korvaneUsed / bareUsed : 0;
            state.counters["korvane_wake_ups_per_second"] =
                (korvaneCpu.timeslices() - korvaneSlices) / seconds;
            state.counters["bare_wake_ups_per_second"] = (bareCpu.timeslices() - bareSlices) / seconds;
        }
    }
    korvane.reset();
    bare.reset();
    fs::remove_all(home);
}

} // namespace

int main(int argc, char* argv[]) {
    std::string whyNot;
    auto session = test::XSession::start(whyNot);
    if (!session) {
        std::cerr << "KorvaneCostsX11Bench cannot run: " << whyNot << "\n";
        return 1;
    }
    if (!test::hasProgram("xlogo")) {
        std::cerr << "KorvaneCostsX11Bench cannot run: xlogo is missing\n";
        return 1;
    }
    const fs::path home = fs::temp_directory_path() / ("korvane-costs-" + std::to_string(getpid()));
    writeHome(home);
    for (const auto& [name, value] : homeEnvironment(home)) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    ClientList clients;
    if (!clients.isConnected()) {
        std::cerr << "KorvaneCostsX11Bench cannot run: no connection to the X server\n";
        return 1;
    }
    int status = 0;
    {
        auto korvane = test::ChildProcess::start({KORVANE_EXECUTABLE});
        if (!korvane || !clients.waitUntil([&] { return clients.windowsOf(korvane->pid()) >= 3; },
                                           std::chrono::seconds(60))) {
            std::cerr << "KorvaneCostsX11Bench cannot run: korvane showed no three docks"
                      << (korvane ? " (it " + korvane->howItEnded() + ")" : std::string()) << "\n";
            status = 1;
        } else {
            // Start-up's later turns (icons, the tray item) are over before anything is measured.
            std::this_thread::sleep_for(std::chrono::seconds(5));
            Fixture f{bench::ProcessCpu(korvane->pid()), &clients};
            fixture = &f;
            benchmark::RegisterBenchmark("idleCpu/threeDocks", idleCpuWithThreeDocks)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
            benchmark::RegisterBenchmark("windowOpenedAndClosed/korvaneCpu", windowOpenedAndClosed)
                ->UseManualTime()
                ->Iterations(6)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("idleCpu/autoHideDockPointerStill", idleCpuWithAutoHideDock)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            fixture = nullptr;
        }
    }
    fs::remove_all(home);
    return status;
}
