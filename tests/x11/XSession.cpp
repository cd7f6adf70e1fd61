#include "XSession.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>
#include <xcb/xcb.h>

namespace korvane::test {

namespace {

using Clock = std::chrono::steady_clock;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Holds an exclusive lock on a per-user file while it lives, once it has it.
class StartLock {
public:
    // Tries until `deadline`: a holder that never lets go fails the start instead of hanging it.
    explicit StartLock(Clock::time_point deadline) {
        const auto path =
            std::filesystem::temp_directory_path() / ("korvane-x-server-start-" + std::to_string(getuid()));
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        held_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
        while (fd_ >= 0 && !held_ && Clock::now() < deadline) {
            // flock has no bounded wait: look again at a short interval.
            poll(nullptr, 0, 20);
            held_ = flock(fd_, LOCK_EX | LOCK_NB) == 0;
        }
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;
    ~StartLock() {
        if (fd_ >= 0) {
            close(fd_); // releases the lock
        }
    }

    bool isHeld() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// A connection to the display that hears of every change of the root window's properties, and
// maps probe windows (destroyed with it) to see whether a window manager takes them in.
class RootWatch {
public:
    explicit RootWatch(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(c_) != 0) {
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        // Selected before anything is read, so no change between the read and the wait is missed.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, root_->root, XCB_CW_EVENT_MASK, &mask);
    }
    RootWatch(const RootWatch&) = delete;
    RootWatch& operator=(const RootWatch&) = delete;
    ~RootWatch() {
        if (root_ != nullptr) {
            for (const xcb_window_t probe : probes_) {
                xcb_destroy_window(c_, probe);
            }
            std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); // a round trip
        }
        xcb_disconnect(c_);
    }

    bool isConnected() const { return root_ != nullptr && xcb_connection_has_error(c_) == 0; }

    xcb_atom_t atom(const std::string& name) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // The windows a root property of type WINDOW lists.
    std::vector<xcb_window_t> windows(xcb_atom_t property) {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, root_->root, property, XCB_ATOM_WINDOW, 0, 4096), nullptr));
        if (!reply || reply->format != 32) {
            return {};
        }
        const auto* values = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        return {values, values + std::max(xcb_get_property_value_length(reply.get()), 0) / 4};
    }

    // Waits until the root's `property` changes; false when the deadline passes first or the
    // connection breaks.
    bool waitForChange(xcb_atom_t property, Clock::time_point deadline) {
        return waitForChange(root_->root, property, deadline);
    }

    // Asks the window manager for the frame extents of a window it does not manage, and waits for
    // its answer; false when none comes by `deadline`.
    bool askFrameExtents(Clock::time_point deadline) {
        const xcb_atom_t request = atom("_NET_REQUEST_FRAME_EXTENTS");
        const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
        const xcb_window_t asker = xcb_generate_id(c_);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, asker, root_->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, root_->root_visual, XCB_CW_EVENT_MASK, &mask);
        probes_.push_back(asker); // destroyed with the watch, never mapped
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = asker;
        message.type = request;
        xcb_send_event(c_, 0, root_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c_);
        return waitForChange(asker, extents, deadline);
    }

    void mapProbe() {
        const xcb_window_t probe = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, probe, root_->root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, root_->root_visual, 0, nullptr);
        xcb_map_window(c_, probe);
        xcb_flush(c_);
        probes_.push_back(probe);
    }

    bool managesAProbe(xcb_atom_t clientList) {
        const auto managed = windows(clientList);
        return std::any_of(probes_.begin(), probes_.end(), [&](xcb_window_t probe) {
            return std::find(managed.begin(), managed.end(), probe) != managed.end();
        });
    }

private:
    // Waits until `window`'s `property` changes (the window selects property changes).
    bool waitForChange(xcb_window_t window, xcb_atom_t property, Clock::time_point deadline) {
        while (isConnected()) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                const bool changed = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                                     notify->window == window && notify->atom == property;
                std::free(event);
                if (changed) {
                    return true;
                }
            }
            if (Clock::now() >= deadline) {
                return false;
            }
            pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&p, 1, millisecondsUntil(deadline));
        }
        return false;
    }

    xcb_connection_t* c_;
    xcb_screen_t* root_ = nullptr;
    std::vector<xcb_window_t> probes_;
};

// The window manager announces itself on the root with _NET_SUPPORTING_WM_CHECK.
bool waitForWindowManager(const std::string& display, Clock::time_point deadline) {
    RootWatch watch(display);
    const xcb_atom_t check = watch.atom("_NET_SUPPORTING_WM_CHECK");
    while (watch.isConnected() && watch.windows(check).empty()) {
        if (!watch.waitForChange(check, deadline)) {
            return false;
        }
    }
    return watch.isConnected();
}

} // namespace

// openbox announces itself before it manages new windows, and a window mapped in between is never
// managed. A probe window that shows up in _NET_CLIENT_LIST proves the window manager is at work.
// A probe passed over stays unmanaged, so another one follows now and then; an earlier probe taken
// in late still counts, however slow a loaded machine makes the window manager.
bool waitUntilManaging(const std::string& display, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    RootWatch watch(display);
    const xcb_atom_t clientList = watch.atom("_NET_CLIENT_LIST");
    auto nextProbe = Clock::now();
    std::chrono::milliseconds probeInterval(500);
    while (watch.isConnected()) {
        if (Clock::now() >= nextProbe) {
            watch.mapProbe();
            nextProbe = Clock::now() + probeInterval;
            probeInterval = std::min<std::chrono::milliseconds>(probeInterval * 2, std::chrono::seconds(8));
        }
        if (watch.managesAProbe(clientList)) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        watch.waitForChange(clientList, std::min(deadline, nextProbe));
    }
    return false;
}

bool waitUntilWindowManagerCaughtUp(const std::string& display, std::chrono::milliseconds timeout) {
    RootWatch watch(display);
    return watch.isConnected() && watch.askFrameExtents(Clock::now() + timeout);
}

std::optional<XSession> XSession::start(std::string& whyNot, const std::string& openboxConfig,
                                        std::chrono::seconds bound) {
    for (const char* program : {"Xvfb", "openbox"}) {
        if (!hasProgram(program)) {
            whyNot = std::string(program) + " is not installed (scripts/setup installs it)";
            return std::nullopt;
        }
    }
    const auto deadline = Clock::now() + bound;
    const auto seconds = std::to_string(bound.count());
    // The bus first: the server and the window manager are the session's programs too.
    auto bus = SessionBus::start(whyNot, bound);
    if (!bus) {
        return std::nullopt;
    }
    bus->makeSessionBus();
    std::optional<ChildProcess> server;
    std::optional<std::string> number;
    {
        // Servers started at the same moment can both settle on one free display number; one
        // start at a time (a lock shared by every test program of this user) keeps each on its
        // own display. Once a server reports its number it holds that display, and the lock goes.
        const StartLock startLock(deadline);
        if (!startLock.isHeld()) {
            whyNot = "another test program held the lock on starting an X server for " + seconds + " s";
            return std::nullopt;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            whyNot = "no pipe for Xvfb's display number";
            return std::nullopt;
        }
        server =
            ChildProcess::start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
                                 "-nolisten", "tcp", "+extension", "Composite", "+extension", "RENDER"});
        close(fds[1]);
        number = server ? readLine(fds[0], deadline) : std::nullopt;
        close(fds[0]);
    }
    if (!server) {
        whyNot = "Xvfb could not be started";
        return std::nullopt;
    }
    if (!number) {
        const std::string ended = server->howItEnded();
        whyNot = ended.empty() ? "Xvfb reported no display within " + seconds + " s"
                               : "Xvfb " + ended + " before it reported a display";
        return std::nullopt;
    }
    const std::string display = ":" + *number;
    setenv("DISPLAY", display.c_str(), 1);
    // Terminals the tests start run a plain shell: the user's interactive start-up files can keep
    // every processor busy for seconds (thirty shells each rebuilding a tool's cache at once).
    setenv("SHELL", "/bin/sh", 1);
    auto windowManager = startWindowManager(display, openboxConfig, deadline, seconds, whyNot);
    if (!windowManager) {
        return std::nullopt;
    }
    return XSession(display, openboxConfig, std::move(*server), std::move(*windowManager), std::move(*bus));
}

std::optional<ChildProcess> XSession::startWindowManager(const std::string& display,
                                                         const std::string& openboxConfig,
                                                         Clock::time_point deadline,
                                                         const std::string& seconds, std::string& whyNot) {
    std::vector<std::string> wmArgs{"openbox"};
    if (!openboxConfig.empty()) {
        wmArgs.insert(wmArgs.end(), {"--config-file", openboxConfig});
    }
    auto windowManager = ChildProcess::start(wmArgs);
    if (!windowManager) {
        whyNot = "openbox could not be started";
        return std::nullopt;
    }
    const bool announced = waitForWindowManager(display, deadline);
    if (!announced || !waitUntilManaging(display, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      deadline - Clock::now()))) {
        const std::string ended = windowManager->howItEnded();
        whyNot = "openbox on " + display +
                 (!ended.empty() ? " " + ended
                  : announced    ? " managed no window within " + seconds + " s"
                                 : " did not announce itself within " + seconds + " s");
        return std::nullopt;
    }
    return windowManager;
}

void XSession::killWindowManager() {
    windowManager_.kill();
}

void XSession::pauseWindowManager(bool paused) {
    if (windowManager_.isRunning()) {
        ::kill(windowManager_.pid(), paused ? SIGSTOP : SIGCONT);
    }
}

bool XSession::restartWindowManager(std::string& whyNot, std::chrono::seconds bound) {
    if (windowManager_.isRunning()) {
        return true;
    }
    auto windowManager = startWindowManager(display_, openboxConfig_, Clock::now() + bound,
                                            std::to_string(bound.count()), whyNot);
    if (!windowManager) {
        return false;
    }
    windowManager_ = std::move(*windowManager);
    return true;
}

} // namespace korvane::test
