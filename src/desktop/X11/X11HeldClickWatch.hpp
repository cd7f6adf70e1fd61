#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/LifetimeToken.hpp"
#include "Foundation/Scheduler.hpp"
#include "X11/X11Connection.hpp"

#include <QPointF>
#include <Qt>
#include <cstdint>
#include <functional>
#include <optional>

namespace korvane {

// Primary-button clicks on a window that the window manager holds back from it. A window manager
// that binds a button with modifier keys on the frames it draws (openbox: Alt with each button, to
// move, raise and resize) takes such a press in a grab of its own, even over a dock it never moves,
// and the window beneath the pointer is told only that the pointer was grabbed away from it and,
// at the release, given back. Both tell where the pointer was, and the first which buttons and
// modifier keys were down: enough to know the click the user made on the window.
class X11HeldClickWatch {
public:
    struct Click {
        // In the window's pixels.
        QPointF pressedAt;
        QPointF releasedAt;
        Qt::KeyboardModifiers modifiers;
    };
    using Handler = std::function<void(const Click&)>;

    // Follows the pointer crossings Qt selects on its windows through the X Input extension.
    // `handler` runs on a later turn of `loop` than the event that ended the click.
    X11HeldClickWatch(X11Connection& x, Scheduler& loop, xcb_window_t window, Handler handler);
    X11HeldClickWatch(const X11HeldClickWatch&) = delete;
    X11HeldClickWatch& operator=(const X11HeldClickWatch&) = delete;

private:
    void handle(const xcb_generic_event_t& event);

    Scheduler& loop_;
    xcb_window_t window_;
    std::uint8_t opcode_ = 0;
    Handler handler_;
    // The press the window manager took, until the pointer comes back from its grab.
    std::optional<Click> held_;
    Cancellable subscription_;
    LifetimeToken<X11HeldClickWatch> lifetime_{this};
};

} // namespace korvane
