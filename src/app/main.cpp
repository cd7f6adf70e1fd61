#include "DesktopStartup.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "QuitSignalWatcher.hpp"
#include "SingleInstanceLock.hpp"
#include "X11/X11Display.hpp"

#include <QApplication>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

namespace {

extern "C" void doNothingOnSignal(int) {}

// Standard error may be a pipe whose reader went away (a closed terminal, a stopped log
// collector): the write then fails and the line is dropped, instead of SIGPIPE ending korvane.
// Caught rather than ignored, since an ignored signal would stay ignored in every application
// korvane launches, and a caught one is reset for them.
void surviveBrokenPipes() {
    struct sigaction action {};
    action.sa_handler = doNothingOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}

// A relaunch starts the new instance just before the old one quits, so the lock may still be
// held for a moment; a second instance started by hand gives up after the same wait.
std::optional<korvane::SingleInstanceLock> acquireInstanceLock() {
    const auto folder = korvane::SingleInstanceLock::defaultRuntimeFolder();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (true) {
        if (auto lock = korvane::SingleInstanceLock::acquire(folder)) {
            return lock;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    surviveBrokenPipes();
    if (const auto noDisplay = korvane::X11Display::choosePlatform()) {
        std::cerr << "korvane: " << *noDisplay << "\n";
        return 1;
    }
    const auto instanceLock = acquireInstanceLock();
    if (!instanceLock) {
        std::cerr << "korvane: another instance is already running.\n";
        return 1;
    }
    QApplication app(argc, argv);
    // Korvane lives in its docks and tray item: closing a window never quits it.
    QApplication::setQuitOnLastWindowClosed(false);

    korvane::DesktopPlatform platform;
    korvane::X11Display::logWaylandLimits();
    korvane::QuitSignalWatcher quitSignals([&platform] { platform.application().terminate(); });
    korvane::DesktopStartup startup(platform);
    return QApplication::exec();
}
