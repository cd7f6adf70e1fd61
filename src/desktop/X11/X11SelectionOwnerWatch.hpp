#pragma once

#include "Foundation/Cancellable.hpp"

#include <functional>
#include <xcb/xcb.h>

namespace korvane {

class X11Connection;

// Follows which client window owns a selection through which a desktop service announces itself
// (a compositing manager's `_NET_WM_CM_S0`, a settings manager's `_XSETTINGS_S0`): XFixes tells
// when a client takes the selection, drops it or goes away with it.
class X11SelectionOwnerWatch {
public:
    using ChangeHandler = std::function<void(xcb_window_t owner)>;

    // `onChange` is called with the new owner (XCB_WINDOW_NONE: none) after every change.
    X11SelectionOwnerWatch(X11Connection& x, xcb_atom_t selection, ChangeHandler onChange);
    X11SelectionOwnerWatch(const X11SelectionOwnerWatch&) = delete;
    X11SelectionOwnerWatch& operator=(const X11SelectionOwnerWatch&) = delete;

    xcb_window_t owner() const { return owner_; }

private:
    xcb_window_t currentOwner() const;
    void recheck();

    X11Connection& x_;
    xcb_atom_t selection_;
    ChangeHandler onChange_;
    xcb_window_t owner_ = XCB_WINDOW_NONE;
    Cancellable subscription_;
};

} // namespace korvane
