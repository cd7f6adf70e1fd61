/*
 * Starts picom as a child process and hands it back only once the compositor selection has an
 * owner. A watcher with its own X connection subscribes to changes of that selection before picom
 * is launched. The start then loops: it asks for the owner, checks that picom still runs, and
 * sleeps on the connection's socket until an event or the end of a short slice. Each way to fail
 * fills `whyNot` and returns nullopt.
 */
#include "Compositor.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace korvane::test {

namespace {

using Clock = std::chrono::steady_clock;

// xcb allocates replies with malloc and leaves them to the caller to free. The deleter is a
// function pointer, so `&std::free` has to be passed at each construction.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A connection of its own that hears when the compositor selection changes hands.
class SelectionWatch {
public:
    SelectionWatch() : c_(xcb_connect(nullptr, &screenNumber_)) {}
    SelectionWatch(const SelectionWatch&) = delete;
    SelectionWatch& operator=(const SelectionWatch&) = delete;
    ~SelectionWatch() { xcb_disconnect(c_); }

    // Asks for XFixes' selection events; false when the server cannot give them.
    bool watch() {
        // xcb_connect returns a connection object even when it fails, so a failure shows only
        // through this check.
        if (xcb_connection_has_error(c_) != 0) {
            return false;
        }
        const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber_);
        // The 0 has the server create the atom if it is new, so the selection can be watched
        // before a compositor has ever named it.
        Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(
                c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr),
            &std::free);
        Reply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(c_, xcb_xfixes_query_version(c_, 5, 0), nullptr), &std::free);
        if (!atom || !version) {
            return false;
        }
        selection_ = atom->atom;
        xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screenNumber_ && screen.rem > 0; ++i) {
            xcb_screen_next(&screen);
        }
        xcb_xfixes_select_selection_input(c_, screen.data->root, selection_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        // The subscription has no reply to wait for; flushing sends it before the caller starts
        // picom.
        xcb_flush(c_);
        return true;
    }

    bool hasOwner() {
        Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection_), nullptr), &std::free);
        return owner && owner->owner != XCB_NONE;
    }

    // Waits up to `timeout` for an event, and drops what arrived.
    void waitForEvents(std::chrono::milliseconds timeout) {
        pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
        poll(&p, 1, static_cast<int>(timeout.count()));
        // Draining matters: events left unread on the socket would make the next poll return at
        // once and turn the caller's wait into a busy loop.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            std::free(event);
        }
    }

private:
    // Declared before `c_` because members are initialized in this order: the 0 must be set before
    // xcb_connect writes the screen number here.
    int screenNumber_ = 0;
    xcb_connection_t* c_;
    xcb_atom_t selection_ = XCB_NONE;
};

} // namespace

std::optional<ChildProcess> startCompositor(std::string& whyNot, CompositorShadows shadows,
                                            std::chrono::milliseconds timeout) {
    if (!hasProgram("picom")) {
        whyNot = "picom is not installed (scripts/setup installs it)";
        return std::nullopt;
    }
    SelectionWatch watch;
    if (!watch.watch()) {
        whyNot = "the X server does not tell selection owners (XFixes)";
        return std::nullopt;
    }
    // Watching before the start, so the moment picom takes the selection is never missed.
    std::vector<std::string> arguments{"picom", "--backend", "xrender", "--config", "/dev/null"};
    if (shadows == CompositorShadows::on) {
        arguments.emplace_back("--shadow");
    }
    auto picom = ChildProcess::start(arguments);
    if (!picom) {
        whyNot = "picom did not start";
        return std::nullopt;
    }
    // One deadline is shared by all the slices, so waking early for an event does not extend the
    // timeout.
    const auto deadline = Clock::now() + timeout;
    while (!watch.hasOwner()) {
        if (!picom->isRunning()) {
            whyNot = "picom exited before it composited";
            return std::nullopt;
        }
        // With 150 ms left the wait below is 150 ms, not 200; under 1 ms left truncates to 0 and
        // counts as timed out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            whyNot = "picom did not take the compositor selection in time";
            return std::nullopt;
        }
        // Wakes at the selection's change; the slice only notices a picom that died meanwhile.
        watch.waitForEvents(std::min(left, std::chrono::milliseconds(200)));
    }
    return picom;
}

} // namespace korvane::test
