#pragma once

#include <QRect>
#include <cstdint>
#include <vector>
#include <xcb/xcb.h>

namespace korvane {

class X11Connection;

// The X11 side of a dock window: the window manager's hints that make it a dock (type, desktop,
// skip taskbar and pager, above the others), leaving the window manager's hands, and the input
// region that lets clicks outside the dock's content through to the windows beneath. Qt 6.4 knows
// none of these for a top-level widget. Korvane's windows of rounded shapes (the docks, their
// tooltips, the preview popover) draw their own shadows and ask a compositor for none of its own,
// which would be square around their transparent corners: picom shadows every window type once
// its shadows are on, and leaves out windows marked with `_COMPTON_SHADOW` 0.
class DockWindowHints {
public:
    // `_NET_WM_DESKTOP` of a window on every desktop (openbox advertises no sticky state).
    static constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

    DockWindowHints(X11Connection& x, xcb_window_t window) : x_(x), window_(window) {}

    // Sets every hint, and asks for no compositor shadow. Before the window is mapped the window
    // manager reads them at the map; once it is mapped, the changes go to the window manager as
    // requests, as the EWMH asks. `allDesktops` false puts the dock on the current desktop.
    void apply(bool allDesktops, bool mapped);
    // A dock's states alone, which the popovers a dock opens share: out of taskbars and pagers,
    // above the other windows. Written for the map, or asked of the window manager once mapped.
    void setStates(bool mapped);
    // For a window out of the window manager's hands that pops up beside a dock and draws its own
    // outline: the tooltip type, which compositors treat as a popup rather than a normal window,
    // and no shadow of the compositor's own. Set before the map; a compositor also follows a
    // later change.
    void applyPopupHints();

    // Maps the window again once it is unmapped and no window manager holds it. Managed, it goes
    // on `desktop` with the hints the window manager reads at the map (a window manager that let
    // it go dropped the desktop and states). Override-redirect, it is out of every window
    // manager's hands and goes above all the windows one stacks, full-screen ones included.
    void mapAgain(std::uint32_t desktop, bool overrideRedirect);
    // Unmaps the window and tells the window manager to let go of it, as the ICCCM asks.
    void withdraw();
    // Asks the window manager to stack the window just beneath `sibling`, another managed window.
    void stackBelow(xcb_window_t sibling);
    // Whether the window bypasses the window manager at its next map.
    void setOverrideRedirect(bool overrideRedirect);
    std::uint32_t currentDesktop() const;

    // Only these rectangles (window coordinates, device pixels) take the pointer; an empty list
    // takes none, so a hidden dock never swallows a click.
    void setInputRegion(const std::vector<QRect>& rectangles);

    // Asks a compositor for no shadow around `window`: the dock's own, or the frame a window
    // manager puts round it, which is what a compositor draws and reads the request from.
    void refuseCompositorShadow(xcb_window_t window);

private:
    void setHints(std::uint32_t desktop, bool mapped);
    void setDesktop(std::uint32_t desktop, bool mapped);

    X11Connection& x_;
    xcb_window_t window_;
};

} // namespace korvane
