#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Scheduler.hpp"
#include "X11/PendingButtonEvents.hpp"
#include "X11/X11Connection.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace korvane {

// Mouse buttons pressed and released anywhere on the screen, through the X Input extension's raw
// button events on the root: they reach korvane whichever client's window the pointer is over, and
// also while another client holds the pointer, as a drag source does. Only buttons are selected,
// never keys or motion, and only while someone watches; the wheel's buttons (4 to 7) are no
// clicks and are left out. A raw event carries no position: the pointer's is asked of the server
// when the events are handed on, and for a press the window under it. They are handed on a turn
// of the loop later: the server sends each ahead of the same press to korvane's own window, and Qt
// delivers that one only after the batch of events it came in, so the window usually sees its
// press first; but a window manager that holds presses to make the window they go to active (a
// synchronous grab) hands the window its press only once it has handled it, after the raw press
// and often after the raw release too. Clicks that come faster than korvane hands them on are
// coalesced (see PendingButtonEvents), and the server is asked once per turn of the loop, for the
// last press, however many came: a flood of clicks neither piles up work nor falls behind.
class X11PointerButtonWatch {
public:
    struct Event {
        bool pressed = false;
        // The X button number: 1 the primary, 2 the middle, 3 the secondary button.
        std::uint32_t button = 0;
        // The pointer on the root, in the server's pixels.
        int rootX = 0;
        int rootY = 0;
        // For a press, the innermost window under the pointer (XCB_WINDOW_NONE over the bare
        // root): the one the press goes to, unless a client holds the pointer.
        xcb_window_t window = XCB_WINDOW_NONE;
    };
    using Handler = std::function<void(const Event&)>;

    X11PointerButtonWatch(X11Connection& x11, Scheduler& loop);
    X11PointerButtonWatch(const X11PointerButtonWatch&) = delete;
    X11PointerButtonWatch& operator=(const X11PointerButtonWatch&) = delete;
    ~X11PointerButtonWatch();

    // Starts handing every press and release to `handler`, replacing an earlier one; false when
    // the server lacks the X Input extension.
    bool start(Handler handler);
    void stop();
    // Whether a button is down as of the last button event X has sent, before it is handed on:
    // the state in step with the other events that come in the same stream. Known only while
    // watching.
    bool isHeld() const { return held_ != 0; }

    // The last press X sent: its number among the presses the watch has seen, and the top-level
    // window (a child of the root: a window manager's frame, or an unmanaged window) the pointer
    // was over when korvane first asked about that press, XCB_WINDOW_NONE over the bare root.
    // Known only while watching.
    struct Press {
        std::uint64_t number = 0;
        xcb_window_t topLevel = XCB_WINDOW_NONE;
    };
    Press lastPress();

private:
    // Adds or removes the raw button events in the root's selection for the master devices,
    // keeping whatever else Qt selected there.
    void select(bool watch);
    void receive(const xcb_generic_event_t& event);
    // Hands on the events waiting, with where the pointer is now.
    void handOn();
    // Where the pointer is and what is under it, asked of the server once per press.
    struct Whereabouts {
        std::uint64_t press = 0;
        int rootX = 0;
        int rootY = 0;
        xcb_window_t topLevel = XCB_WINDOW_NONE;
        xcb_window_t window = XCB_WINDOW_NONE;
    };
    // The whereabouts of the last press, asked for on the first call after it.
    const Whereabouts& lastPressWhereabouts();
    // The innermost window under the pointer inside `window`, `window` itself when no child of it
    // is under the pointer.
    xcb_window_t innermostUnderPointer(xcb_window_t window);

    X11Connection& x11_;
    Scheduler& loop_;
    std::uint8_t opcode_ = 0;
    // One bit per button held down (bit n for button n).
    std::uint32_t held_ = 0;
    std::uint64_t presses_ = 0;
    Whereabouts lastPressWhereabouts_;
    PendingButtonEvents pending_;
    // Whether handing on the waiting events is posted to the loop.
    bool handOnPosted_ = false;
    // Held by each call too: a handler that stops the watch is not destroyed while it runs.
    std::shared_ptr<Handler> handler_;
    Cancellable subscription_;
    LifetimeToken<X11PointerButtonWatch> lifetime_{this};
};

} // namespace korvane
