#pragma once

#include "Foundation/Geometry.hpp"
#include "X11/X11WindowTracker.hpp"

#include <chrono>
#include <functional>
#include <optional>

namespace korvane {

// Asks the window manager to act on a managed window through the EWMH client messages a pager
// sends, and confirms the outcome from the events that follow. Every method returns whether the
// window manager carried the request out within the bound; a refused or ignored request is false.
class X11WindowActions {
public:
    explicit X11WindowActions(X11WindowTracker& tracker) : tracker_(tracker) {}

    // Brings the window to the front and gives it the focus (un-minimizing it): it is then the
    // active window.
    bool activate(std::uint32_t window);
    // Activates the window as activate() does, then waits until it shows where the window manager
    // keeps it: a window manager may first animate a minimized window back across the screen (from
    // below it, in openbox), and a client asked something meanwhile answers where its window is
    // then. True once the window is active in its place.
    bool activateInPlace(std::uint32_t window);
    // Brings the window to the front; windows that never take the focus only rise.
    bool raise(std::uint32_t window);
    // Minimizes the window (ICCCM iconic state).
    bool minimize(std::uint32_t window);
    // Asks the window to close as its close button would; true once it has gone.
    bool close(std::uint32_t window);
    // Asks the same and returns at once: a window that asks to save first stays until the user
    // answers, and nothing may wait for that. False for a window that is not managed.
    bool requestClose(std::uint32_t window);
    // Whether the window's client takes WM_DELETE_WINDOW, so that a close request reaches it as a
    // question it may answer; the window manager ends the connection of any other client.
    bool takesCloseRequest(std::uint32_t window);
    // Places the window's frame at `frame` (global top-left space), unmaximizing it first; the
    // client may round its size to its own increments.
    bool moveResize(std::uint32_t window, const Rect& frame);
    // Takes the window out of both maximized states.
    bool unmaximize(std::uint32_t window);

    // How long the window manager gets to carry a request out: far longer than any window manager
    // takes, short enough that a refusal is not felt as a hang.
    static constexpr std::chrono::milliseconds confirmationBound{1000};

private:
    // Runs the event loop until `done` holds after a tracker event or a configure event (which a
    // window manager sends as it places a window, also where the tracker's facts stay the same), or
    // the bound passes.
    bool waitFor(const std::function<bool()>& done) const;
    // Where the window's client area lies on the screen now, as the server has it; nullopt for a
    // window that is gone.
    std::optional<Point> clientOrigin(std::uint32_t window) const;
    void sendToRoot(std::uint32_t window, xcb_atom_t type, std::initializer_list<std::uint32_t> data);

    X11WindowTracker& tracker_;
};

} // namespace korvane
