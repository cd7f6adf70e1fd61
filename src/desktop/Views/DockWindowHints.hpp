#pragma once

#include <QRect>
#include <vector>
#include <xcb/xcb.h>

namespace korvane {

class X11Connection;

// The X11 side of a dock window: the window manager's hints that make it a dock (type, desktop,
// skip taskbar and pager, above the others) and the input region that lets clicks outside the bar
// through to the windows beneath. Qt 6.4 knows none of these for a top-level widget.
class DockWindowHints {
public:
    DockWindowHints(X11Connection& x, xcb_window_t window) : x_(x), window_(window) {}

    // Sets every hint. Before the window is mapped the window manager reads them at the map; once
    // it is mapped, the changes go to the window manager as requests, as the EWMH asks.
    // `allDesktops` false puts the dock on the current desktop.
    void apply(bool allDesktops, bool mapped);

    // Maps the window again after another client unmapped it and the window manager let it go,
    // with the hints the window manager reads at the map (it dropped the desktop and states).
    void mapAgain(bool allDesktops);

    // Only these rectangles (window coordinates, device pixels) take the pointer; an empty list
    // takes none, so a hidden dock never swallows a click.
    void setInputRegion(const std::vector<QRect>& rectangles);

    // Whether a compositing manager runs on the window's screen: it owns the `_NET_WM_CM_Sn`
    // selection.
    static bool compositorRunning(X11Connection& x);

private:
    void setDesktop(bool allDesktops, bool mapped);
    void setStates(bool mapped);

    X11Connection& x_;
    xcb_window_t window_;
};

} // namespace korvane
