#pragma once

#include <functional>
#include <memory>
#include <signal.h>

class QSocketNotifier;

namespace korvane {

// Turns SIGTERM, SIGINT and SIGHUP (the session or terminal going away) into a call on the main
// loop, so the application quits through its normal path instead of dying where it stands. The handler only
// writes a byte to a pipe; the loop reads it and runs `onSignal`. One watcher at a time; it restores the
// previous handlers when it goes away.
class QuitSignalWatcher {
public:
    explicit QuitSignalWatcher(std::function<void()> onSignal);
    QuitSignalWatcher(const QuitSignalWatcher&) = delete;
    QuitSignalWatcher& operator=(const QuitSignalWatcher&) = delete;
    ~QuitSignalWatcher();

private:
    void drain();

    std::function<void()> onSignal_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
    struct sigaction previousHup_ {};
};

} // namespace korvane
