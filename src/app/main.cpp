#include "DesktopStartup.hpp"
#include "Platform/DesktopPlatform.hpp"
#include "QuitSignalWatcher.hpp"
#include "SingleInstanceLock.hpp"
#include "X11/X11Display.hpp"

#include <QApplication>
#include <chrono>
#include <iostream>
#include <thread>

namespace {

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
