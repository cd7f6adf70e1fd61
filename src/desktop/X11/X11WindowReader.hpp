#pragma once

#include "X11/WindowFacts.hpp"
#include "X11/X11Connection.hpp"

#include <optional>
#include <vector>

namespace korvane {

// Reads managed windows' properties and geometry into WindowFacts, many windows at once: every
// request goes out before the first reply is awaited. A window that is gone is left out quietly;
// a property of absurd size is cut at a bound, so no client can make korvane read megabytes.
class X11WindowReader {
public:
    explicit X11WindowReader(X11Connection& x);

    enum class Icon { read, skip };
    // Facts of each window still there, in the order asked. With Icon::skip the icon stays empty
    // (the caller keeps the one it has).
    std::vector<WindowFacts> read(const std::vector<xcb_window_t>& windows, Icon icon);
    // Reads only the client area and frame of a window again (it moved or was resized); false
    // when the window is gone.
    bool readFrame(WindowFacts& facts);
    // Whether a change of `property` on a client alters its facts.
    bool isTracked(xcb_atom_t property) const;
    xcb_atom_t iconAtom() const { return x_.ewmh()._NET_WM_ICON; }

private:
    struct Requests;
    Requests request(xcb_window_t window, Icon icon);
    std::optional<WindowFacts> collect(xcb_window_t window, Requests& requests);
    // Fills in the pid from the X-Resource extension for windows whose client named none.
    void readServerPids(std::vector<WindowFacts>& facts);

    X11Connection& x_;
    xcb_atom_t gtkApplicationId_;
    xcb_atom_t kdeDesktopFile_;
    xcb_atom_t utf8String_;
    std::vector<xcb_atom_t> tracked_;
};

} // namespace korvane
