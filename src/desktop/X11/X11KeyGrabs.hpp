#pragma once

#include "Foundation/Cancellable.hpp"
#include "X11/X11Connection.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>
#include <xcb/xcb_keysyms.h>

namespace korvane {

// Passive grabs of single keys on the root window: the one way korvane sees keys pressed while
// another application has the keyboard. Each key is grabbed with the four Caps Lock / Num Lock
// combinations, so a shortcut fires whichever lock is on; a press is matched on Shift, Control,
// Alt and Super only. The grabs follow keyboard mapping changes.
class X11KeyGrabs {
public:
    using GrabId = std::uint64_t;
    using PressHandler = std::function<void(const xcb_key_press_event_t& press)>;

    enum class Outcome { grabbed, heldByAnotherClient, noSuchKey, alreadyGrabbed };
    struct Result {
        Outcome outcome;
        GrabId id = 0; // set when grabbed
    };

    explicit X11KeyGrabs(X11Connection& x11);
    X11KeyGrabs(const X11KeyGrabs&) = delete;
    X11KeyGrabs& operator=(const X11KeyGrabs&) = delete;
    ~X11KeyGrabs();

    // Grabs `keysym` with the X `modifiers` (within Shift|Control|Mod1|Mod4). A consuming grab
    // keeps the press from the application in front (a hot key); a passing one hands it on to
    // that application after `onPress` has seen it (a key monitor).
    Result grab(std::uint32_t keysym, std::uint16_t modifiers, bool consumes, PressHandler onPress);
    void release(GrabId id);
    xcb_window_t root() const { return x11_.root(); }

    // An active grab of the whole keyboard for `window`, one of korvane's own: while it holds,
    // every key reaches korvane, the window manager's shortcuts included. False when X refuses
    // (another client holds the keyboard, or the window is not viewable).
    bool grabKeyboard(xcb_window_t window);
    void ungrabKeyboard();

    // Tells `handler` whenever X moves the keyboard focus into one of korvane's windows (that
    // window) or out of them (XCB_NONE). X says so as it happens; Qt reports a window's lost activation only
    // after a delay, in case the focus comes back, and a keyboard grab must not outlive the focus that long.
    // Focus changes that a grab makes, or that only follow the pointer, are left out.
    void onFocusChange(std::function<void(xcb_window_t)> handler) { focusChanged_ = std::move(handler); }

private:
    struct Grab {
        std::uint32_t keysym;
        std::uint16_t modifiers;
        bool consumes;
        PressHandler onPress;
        std::vector<xcb_keycode_t> keycodes; // those held now
    };

    // Grabs every keycode of the keysym; on any refusal undoes what it took.
    Outcome take(Grab& grab);
    void drop(Grab& grab);
    void keyPressed(const xcb_key_press_event_t& press);
    void mappingChanged(const xcb_generic_event_t& event);
    void focusEvent(const xcb_generic_event_t& event);

    X11Connection& x11_;
    xcb_key_symbols_t* symbols_;
    std::map<GrabId, Grab> grabs_;
    GrabId nextId_ = 1;
    Cancellable pressSubscription_;
    Cancellable mappingSubscription_;
    Cancellable focusInSubscription_;
    Cancellable focusOutSubscription_;
    std::function<void(xcb_window_t)> focusChanged_;
};

} // namespace korvane
