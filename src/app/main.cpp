#include "KorvaneApp.hpp"
#include "RunningInstanceChannel.hpp"
#include "SingleInstanceLock.hpp"
#include "X11/X11Display.hpp"
#include "XdgFolders.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

namespace {

extern "C" void doNothingOnSignal(int) {}

// A write that cannot be done fails with an error instead of ending korvane: standard error may be
// a pipe whose reader went away (a closed terminal, a stopped log collector; SIGPIPE), and a save
// may pass the file size limit (SIGXFSZ), when it fails with EFBIG and is logged and tried again.
// Caught rather than ignored, since an ignored signal would stay ignored in every application
// korvane launches, and a caught one is reset for them.
void surviveFailedWrites() {
    struct sigaction action {};
    action.sa_handler = doNothingOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
    ::sigaction(SIGXFSZ, &action, nullptr);
}

// What a start does when the single-instance lock is not its to take.
enum class Start { run, done, failed };

// A relaunch starts the new instance just before the old one quits, so the lock may still be held
// for a moment, and an instance still starting cannot answer yet: both are waited for, briefly.
// Where an instance runs, a second start asks it to show its Settings window, the one way back to
// Settings and Quit when the tray item is hidden, and ends.
Start takeInstanceLockOrAskTheHolder(const std::filesystem::path& folder,
                                     std::optional<korvane::SingleInstanceLock>& lock) {
    using Channel = korvane::RunningInstanceChannel;
    // Long enough for an instance to finish starting on a busy machine, short enough that one that
    // hangs is reported while the user still waits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
        auto attempt = korvane::SingleInstanceLock::acquire(folder);
        if (attempt.lock) {
            lock = std::move(attempt.lock);
            return Start::run;
        }
        if (!attempt.problem.empty()) {
            std::cerr << "korvane: cannot take the single-instance lock: " << attempt.problem << ".\n";
            return Start::failed;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const Channel::Reply reply =
            Channel::askToShowSettings(folder, std::max(left, std::chrono::milliseconds(0)));
        if (reply.answer == Channel::Answer::shown) {
            std::cerr << "korvane: already running; it shows its Settings window.\n";
            return Start::done;
        }
        if (reply.answer == Channel::Answer::refused) {
            std::cerr << "korvane: cannot reach the running instance: " << reply.problem << ".\n";
            return Start::failed;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            std::cerr << "korvane: another instance is running but does not answer.\n";
            return Start::failed;
        }
        // Often enough that the start does not lag behind the lock's release by much.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    surviveFailedWrites();
    if (const auto noDisplay = korvane::X11Display::choosePlatform()) {
        std::cerr << "korvane: " << *noDisplay << "\n";
        return 1;
    }
    const std::filesystem::path runtimeFolder = korvane::xdg::runtimeFolder();
    std::optional<korvane::SingleInstanceLock> instanceLock;
    if (const Start start = takeInstanceLockOrAskTheHolder(runtimeFolder, instanceLock);
        start != Start::run) {
        return start == Start::done ? 0 : 1;
    }
    return korvane::KorvaneApp::main(argc, argv, runtimeFolder, std::move(*instanceLock));
}
