#pragma once

#include "ChildProcess.hpp"
#include "SessionBus.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace korvane::test {

// A private X server (Xvfb on a display it picks itself, so parallel test programs never collide)
// with openbox managing it, and a session bus of its own. Creating it sets DISPLAY and the session
// bus for this process and its children: nothing they start reaches the desktop's own session.
class XSession {
public:
    // How long a start may take before it gives up: a loaded machine can take many seconds.
    static constexpr std::chrono::seconds defaultStartBound{120};

    // nullopt with `whyNot` filled when Xvfb or openbox is missing or does not come up within
    // `bound`. `openboxConfig` is an rc.xml to run openbox with (empty: openbox's defaults).
    static std::optional<XSession> start(std::string& whyNot, const std::string& openboxConfig = {},
                                         std::chrono::seconds bound = defaultStartBound);

    const std::string& display() const { return display_; }

    // Kills the window manager as a crash would: it leaves its properties and frames behind.
    void killWindowManager();
    // Stops the window manager as a machine too busy to run it would, or lets it go on: the server
    // keeps what it sends the window manager meanwhile, and holds the pointer while a button
    // binding of the window manager's waits for it.
    void pauseWindowManager(bool paused);
    // Starts the window manager again (with the same configuration) if it does not run; false with
    // `whyNot` filled when it manages no window within `bound`.
    bool restartWindowManager(std::string& whyNot, std::chrono::seconds bound = defaultStartBound);

private:
    XSession(std::string display, std::string openboxConfig, ChildProcess server, ChildProcess windowManager,
             SessionBus bus)
        : display_(std::move(display))
        , openboxConfig_(std::move(openboxConfig))
        , server_(std::move(server))
        , windowManager_(std::move(windowManager))
        , bus_(std::move(bus)) {}
    // Starts openbox on `display` and waits until it manages new windows, at most until `deadline`
    // (`seconds` after the start began, as the failure names it).
    static std::optional<ChildProcess> startWindowManager(const std::string& display,
                                                          const std::string& openboxConfig,
                                                          std::chrono::steady_clock::time_point deadline,
                                                          const std::string& seconds, std::string& whyNot);

    std::string display_;
    std::string openboxConfig_;
    ChildProcess server_;
    ChildProcess windowManager_;
    SessionBus bus_;
};

// Waits until a window manager manages new windows on `display`; false when none does in time.
bool waitUntilManaging(const std::string& display, std::chrono::milliseconds timeout);

// Waits until the window manager on `display` has handled every event the server sent it before
// the call (a key press it grabs, say, and the keyboard grab that press makes it take): it answers
// a request for frame extents only after those. False when it does not answer in time.
bool waitUntilWindowManagerCaughtUp(const std::string& display, std::chrono::milliseconds timeout);

} // namespace korvane::test
