#pragma once

#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Scheduler.hpp"
#include "Views/ThemeColorScheme.hpp"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace korvane {

// The light or dark choice the XDG desktop portal publishes (`org.freedesktop.appearance`
// `color-scheme`: 1 prefers dark, 2 light), read when the bus is reached and whenever a portal comes
// onto it, and followed through the portal's SettingChanged signal.
//
// Another program may send anything on the session bus, as fast and as large as it likes, so the
// portal is heard on a session bus connection of korvane's own, which one worker thread of this
// class alone reads: neither the main loop nor korvane's main bus connection ever waits on it or
// takes its messages. A flood of changes is read as fast as it comes and handed to the loop once a
// turn, the last one standing. A message larger than any setting ends the connection (the bus
// library refuses it), as may the bus itself; a connection lost for any reason is made again at
// once, and the portal read afresh: a change announced while it was down is read then.
class PortalColorScheme {
public:
    // What the portal prefers now; nullopt for no preference, no portal, or no answer.
    using Taken = std::function<void(std::optional<ColorScheme>)>;

    // `taken` runs on `loop`, which must outlive this object, with each new answer.
    PortalColorScheme(Scheduler& loop, Taken taken);
    PortalColorScheme(const PortalColorScheme&) = delete;
    PortalColorScheme& operator=(const PortalColorScheme&) = delete;
    // Stops the worker at once, wherever it waits.
    ~PortalColorScheme();

    // A setting's change is a few hundred bytes: a message past this is no portal's answer.
    static constexpr long maxMessageBytes = 64 * 1024;
    // A connection is made no sooner than this after the one before it: a bus that drops each
    // connection, or a sender of an oversized message each time korvane has connected, costs at
    // most ten connections a second (a handshake and one read each, about 0.7 ms of processor
    // time), and the first change after such a flood is heard within this and a round trip, where
    // a second's pause made each oversized message of a flood cost a second of deafness.
    static constexpr std::chrono::milliseconds connectionSpacing{100};
    // A bus that cannot be reached is tried again this long after.
    static constexpr std::chrono::seconds unreachablePause{1};

private:
    class Connection;

    void work();
    // Waits until `until`; false when asked to stop meanwhile.
    bool rest(std::chrono::steady_clock::time_point until) const;
    // From the worker: `answer` is the portal's choice now; the loop takes the last one on its turn.
    void hand(std::optional<ColorScheme> answer);
    // From the worker: the connection was lost.
    void reportLoss();

    Scheduler& loop_;
    Taken taken_;
    std::mutex mutex_;
    std::optional<ColorScheme> latest_;
    bool handPending_ = false;
    bool lossReported_ = false;
    // Written once when this object goes: wakes the worker from any wait.
    int stop_ = -1;
    std::thread worker_;
    LifetimeToken<PortalColorScheme> lifetime_{this};
};

} // namespace korvane
