#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unistd.h>

class QSocketNotifier;

namespace korvane {

// How a second start of korvane reaches the instance already running: a local socket beside the
// single-instance lock, in the user's private runtime folder. A connection asks the running
// instance to show its Settings window, and the instance answers once it has; the connections
// waiting on one turn of the loop, and those arriving until none waits, share one showing. A
// bounded number is answered a turn.
// Both ends check who is at the other one (SO_PEERCRED): the instance hears only the user's own
// processes, and a second start believes only a listener of the user's own.
class RunningInstanceChannel {
public:
    static constexpr const char* socketName = "com.korvane.app.socket";

    enum class Answer {
        shown,      // the running instance shows its Settings window
        unanswered, // nobody listens yet, or the instance closed without showing it (starting, quitting)
        refused,    // the listener is not the user's own; `problem` says who it is
    };
    struct Reply {
        Answer answer;
        std::string problem;
    };

    // Listens in `runtimeFolder`, whose instance lock the caller holds, so a socket left there by an
    // instance that ended is replaced. `showSettings` returns false while the window cannot be shown
    // yet (start-up still running). `peerUser`: whose connections are heard.
    RunningInstanceChannel(const std::filesystem::path& runtimeFolder, std::function<bool()> showSettings,
                           uid_t peerUser = ::getuid());
    RunningInstanceChannel(const RunningInstanceChannel&) = delete;
    RunningInstanceChannel& operator=(const RunningInstanceChannel&) = delete;
    ~RunningInstanceChannel();

    bool isListening() const { return listener_ >= 0; }
    // Stops listening and removes the socket: a quitting instance shows no window.
    void close();

    // The second start's side: asks the instance listening in `runtimeFolder` to show its Settings
    // window and waits up to `timeout` for the answer. `listenerUser`: whose listener is believed.
    static Reply askToShowSettings(const std::filesystem::path& runtimeFolder,
                                   std::chrono::milliseconds timeout, uid_t listenerUser = ::getuid());

private:
    void answerWaitingConnections();

    std::filesystem::path socketPath_;
    std::function<bool()> showSettings_;
    uid_t peerUser_;
    int listener_ = -1;
    // Whether the Settings window was shown for the connections waiting since the queue was last
    // empty; nothing while none waits.
    std::optional<bool> backlogShown_;
    // When a showing for a start was last logged.
    std::optional<std::chrono::steady_clock::time_point> lastLogged_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace korvane
