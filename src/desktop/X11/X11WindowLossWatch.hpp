#pragma once

#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Scheduler.hpp"
#include "X11/X11Connection.hpp"

#include <functional>
#include <vector>

namespace korvane {

// Tells when another client takes one of our top-level windows away: destroys it, or unmaps it
// out of the window manager's hands (a session tool, `xdotool windowunmap`, a window manager that
// withdrew it on its way out), or unmaps it while no window manager runs. A window the window
// manager hides itself (on another desktop, minimized) keeps its WM_STATE and is not reported, nor
// is one still mapped, nor one a window manager is taking in. The owner decides whether the window
// should be on screen; an unmapping of its own reads as a loss too. An unmapping is told once, until
// the window is mapped again.
class X11WindowLossWatch {
public:
    enum class Loss { unmapped, destroyed };
    using Handler = std::function<void(Loss)>;

    // `handler` runs on a later turn of `loop` than the event that told of the loss.
    X11WindowLossWatch(X11Connection& x, Scheduler& loop, xcb_window_t window, Handler handler);
    X11WindowLossWatch(const X11WindowLossWatch&) = delete;
    X11WindowLossWatch& operator=(const X11WindowLossWatch&) = delete;

private:
    void handle(const xcb_generic_event_t& event);
    // Whether the window is unmapped and no window manager holds it: none runs (nobody owns the
    // screen's `WM_Sn` selection), or the running one withdrew it (no WM_STATE, or Withdrawn).
    bool isLost();

    X11Connection& x_;
    Scheduler& loop_;
    xcb_window_t window_;
    xcb_atom_t wmState_;
    xcb_atom_t managerSelection_;
    Handler handler_;
    // One check for a burst of events (unmap, reparent, WM_STATE removed).
    bool checkPosted_ = false;
    // An unmapping was told and the window has not been mapped since.
    bool lossReported_ = false;
    std::vector<Cancellable> subscriptions_;
    LifetimeToken<X11WindowLossWatch> lifetime_{this};
};

} // namespace korvane
