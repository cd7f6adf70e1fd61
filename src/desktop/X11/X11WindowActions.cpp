/*
 * Turns each window action into a client message to the root window, then waits for evidence that
 * it took effect. The actions look the window up in the tracker, send through `sendToRoot()` and
 * pass `waitFor()` a condition on the tracker's facts or the server's coordinates. `waitFor()`
 * runs a nested event loop, so tracker facts can change during any wait, and the code looks them
 * up again afterwards. `requestClose()` and `takesCloseRequest()` do not enter that loop.
 */
#include "X11/X11WindowActions.hpp"

#include "Foundation/Logger.hpp"
#include "X11/PropertyBounds.hpp"
#include "X11/XcbReply.hpp"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <xcb/xcb_icccm.h>

namespace korvane {
namespace {

// The requests come from a pager (the user acting through another program), which window managers
// obey without focus-stealing prevention.
constexpr std::uint32_t pagerSource = 2;
// Size increments of terminals and editors: a client rounds the size asked for down by less than
// one character cell, which still counts as carried out.
constexpr double sizeTolerance = 24;
// Positions land exactly; a pixel of rounding is still where asked.
constexpr double positionTolerance = 1;

// X coordinates are 16-bit on the wire: anything beyond is clamped, never wrapped into garbage.
std::int32_t coordinate(double value) {
    // The clamp comes before the rounding: 40000 becomes 32767 and 10.5 becomes 11. NaN would pass
    // through the clamp, so `moveResize()` rejects non-finite values first.
    return static_cast<std::int32_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
}

bool near(double a, double b, double tolerance) {
    return std::abs(a - b) <= tolerance;
}

} // namespace

// The condition is tested before the loop starts, because a request that already holds may cause
// no event to wake it. The handlers merely end the loop; the last `done()` decides the result, so
// a condition met just as the time runs out still counts.
bool X11WindowActions::waitFor(const std::function<bool()>& done) const {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    auto observer = tracker_.observe([&](const X11WindowTracker::Event&) {
        if (done()) {
            loop.quit();
        }
    });
    auto configured = tracker_.connection().subscribe(XCB_CONFIGURE_NOTIFY, [&](const xcb_generic_event_t&) {
        if (done()) {
            loop.quit();
        }
    });
    // With the loop as context object, the timer is dropped if the loop is destroyed first.
    QTimer::singleShot(confirmationBound, &loop, &QEventLoop::quit);
    // User input is held back during the wait, but other events and timers still run, so callers
    // can be re-entered from here.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done();
}

void X11WindowActions::sendToRoot(std::uint32_t window, xcb_atom_t type,
                                  std::initializer_list<std::uint32_t> data) {
    X11Connection& x = tracker_.connection();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    // The message goes to the root window, where the window manager listens; this field names the
    // window it is about.
    event.window = window;
    event.type = type;
    std::size_t i = 0;
    // A message holds five 32-bit values at most. Those not given stay zero from the
    // initialization of `event`.
    for (const auto value : data) {
        event.data.data32[i++] = value;
    }
    xcb_send_event(x.connection(), 0, x.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(x.connection());
}

bool X11WindowActions::activate(std::uint32_t window) {
    if (tracker_.window(window) == nullptr) {
        return false;
    }
    X11Connection& x = tracker_.connection();
    sendToRoot(window, x.ewmh()._NET_ACTIVE_WINDOW, {pagerSource, x.lastUserTime(), tracker_.activeWindow()});
    // Both conditions are needed: the window must be shown and also be the active one.
    const bool activated = waitFor([&] {
        const auto* facts = tracker_.window(window);
        return facts != nullptr && !facts->hidden && tracker_.activeWindow() == window;
    });
    if (!activated) {
        // What the window manager did instead tells a refusal from a slow confirmation.
        const auto* facts = tracker_.window(window);
        Logger::screen().notice(
            "The window manager did not activate window %u within %d ms: %{public}s, active window %u.",
            window, int(confirmationBound.count()),
            facts == nullptr ? "gone" : (facts->hidden ? "still hidden" : "shown"), tracker_.activeWindow());
    }
    return activated;
}

std::optional<Point> X11WindowActions::clientOrigin(std::uint32_t window) const {
    X11Connection& x = tracker_.connection();
    const auto position = takeReply(xcb_translate_coordinates_reply, x.connection(),
                                    xcb_translate_coordinates(x.connection(), window, x.root(), 0, 0));
    if (!position) {
        return std::nullopt;
    }
    return Point{static_cast<double>(position->dst_x), static_cast<double>(position->dst_y)};
}

bool X11WindowActions::activateInPlace(std::uint32_t window) {
    const auto* facts = tracker_.window(window);
    if (facts == nullptr) {
        return false;
    }
    // Where the window manager placed the window: it keeps a minimized window's place and puts it
    // back there.
    const Point placed = facts->client.origin;
    // `placed` is a copy because the wait inside `activate()` may change the tracker's facts.
    if (!activate(window)) {
        return false;
    }
    // This second wait has its own bound, so the whole call can take about two seconds. A window
    // that has gone yields nullopt, which never equals `placed`.
    const bool inPlace = waitFor([&] { return clientOrigin(window) == placed; });
    if (!inPlace) {
        Logger::screen().notice("Window %u did not come back to where it was placed within %d ms.", window,
                                int(confirmationBound.count()));
    }
    return inPlace;
}

bool X11WindowActions::raise(std::uint32_t window) {
    if (tracker_.window(window) == nullptr) {
        return false;
    }
    X11Connection& x = tracker_.connection();
    sendToRoot(window, x.ewmh()._NET_ACTIVE_WINDOW, {pagerSource, x.lastUserTime(), tracker_.activeWindow()});
    // Success is looser than in `activate()`: being frontmost is enough. Docks and windows kept
    // above are skipped, so in the order dock, above-window, W, it is W that counts as the front.
    return waitFor([&] {
        const auto windows = tracker_.frontToBack();
        const auto front = std::find_if(windows.begin(), windows.end(), [](const WindowFacts* w) {
            return w->type != WindowFacts::Type::dock && !w->above;
        });
        return tracker_.activeWindow() == window || (front != windows.end() && (*front)->id == window);
    });
}

bool X11WindowActions::minimize(std::uint32_t window) {
    if (tracker_.window(window) == nullptr) {
        return false;
    }
    sendToRoot(window, tracker_.connection().atom("WM_CHANGE_STATE"), {XCB_ICCCM_WM_STATE_ICONIC});
    return waitFor([&] {
        const auto* facts = tracker_.window(window);
        return facts != nullptr && facts->hidden;
    });
}

bool X11WindowActions::close(std::uint32_t window) {
    // An unmanaged window returns false without any wait. A client still asking whether to save
    // gives false once the bound passes, though it may close later.
    return requestClose(window) && waitFor([&] { return tracker_.window(window) == nullptr; });
}

// The window manager does what its close button does: WM_DELETE_WINDOW to a client that takes it
// (which may then ask to save), else it ends the client's connection.
bool X11WindowActions::requestClose(std::uint32_t window) {
    if (tracker_.window(window) == nullptr) {
        return false;
    }
    X11Connection& x = tracker_.connection();
    // This message takes the timestamp first and the source second, the reverse of
    // `_NET_ACTIVE_WINDOW`.
    sendToRoot(window, x.ewmh()._NET_CLOSE_WINDOW, {x.lastUserTime(), pagerSource});
    return true;
}

bool X11WindowActions::takesCloseRequest(std::uint32_t window) {
    X11Connection& x = tracker_.connection();
    const xcb_atom_t protocols = x.ewmh().WM_PROTOCOLS;
    const auto reply = takeReply(xcb_get_property_reply, x.connection(),
                                 xcb_get_property(x.connection(), 0, window, protocols, XCB_ATOM_ATOM, 0,
                                                  PropertyBounds::atomListWords));
    // A client that lists no protocols gives an empty result here, and so false.
    const auto taken =
        PropertyBounds::boundedCardinals(x, protocols, reply.get(), PropertyBounds::atomListWords);
    return std::find(taken.begin(), taken.end(), x.atom("WM_DELETE_WINDOW")) != taken.end();
}

bool X11WindowActions::unmaximize(std::uint32_t window) {
    X11Connection& x = tracker_.connection();
    constexpr std::uint32_t remove = 0;
    // One message can change two state atoms, so both directions are removed together.
    sendToRoot(
        window, x.ewmh()._NET_WM_STATE,
        {remove, x.ewmh()._NET_WM_STATE_MAXIMIZED_VERT, x.ewmh()._NET_WM_STATE_MAXIMIZED_HORZ, pagerSource});
    return waitFor([&] {
        const auto* facts = tracker_.window(window);
        return facts != nullptr && !facts->maximized;
    });
}

bool X11WindowActions::moveResize(std::uint32_t window, const Rect& frame) {
    const auto* facts = tracker_.window(window);
    // Writing the size test as a negated `> 0` also rejects NaN, along with zero and negative
    // sizes.
    if (facts == nullptr || !(frame.size.width > 0 && frame.size.height > 0) ||
        !std::isfinite(frame.origin.x) || !std::isfinite(frame.origin.y) ||
        !std::isfinite(frame.size.width) || !std::isfinite(frame.size.height)) {
        return false;
    }
    // A window manager keeps a maximized window's frame: it has to be unmaximized first.
    if (facts->maximized && !unmaximize(window)) {
        return false;
    }
    // Looked up again because `unmaximize()` ran the event loop: the window may have gone, and its
    // frame and client sizes may differ now.
    facts = tracker_.window(window);
    if (facts == nullptr) {
        return false;
    }
    // x and y place the frame; width and height are the client's, inside the frame's edges.
    const double horizontalEdges = facts->frame.size.width - facts->client.size.width;
    const double verticalEdges = facts->frame.size.height - facts->client.size.height;
    // With a frame of 810x640 around a client of 800x600, the edges take 10 and 40, so a requested
    // frame of 500x400 asks for a client of 490x360. The minimum of 1 keeps a frame smaller than
    // its edges from asking for a zero or negative size.
    const auto clientWidth =
        static_cast<std::uint32_t>(coordinate(std::max(1.0, frame.size.width - horizontalEdges)));
    const auto clientHeight =
        static_cast<std::uint32_t>(coordinate(std::max(1.0, frame.size.height - verticalEdges)));
    constexpr std::uint32_t northWestGravity = XCB_GRAVITY_NORTH_WEST;
    // Bits 8 to 11 say that x, y, width and height are all given. With the gravity in the low byte
    // and the source from bit 12 up, the first value is 0x2F01.
    constexpr std::uint32_t allFields = (1U << 8) | (1U << 9) | (1U << 10) | (1U << 11);
    X11Connection& x = tracker_.connection();
    sendToRoot(window, x.ewmh()._NET_MOVERESIZE_WINDOW,
               {northWestGravity | allFields | (pagerSource << 12),
                static_cast<std::uint32_t>(coordinate(frame.origin.x)),
                static_cast<std::uint32_t>(coordinate(frame.origin.y)), clientWidth, clientHeight});
    // Compared with the frame asked for, not the client size sent. For a width of 500, a terminal
    // settling at 484 passes, while 470 is 30 short and fails.
    return waitFor([&] {
        const auto* now = tracker_.window(window);
        return now != nullptr && near(now->frame.origin.x, frame.origin.x, positionTolerance) &&
               near(now->frame.origin.y, frame.origin.y, positionTolerance) &&
               near(now->frame.size.width, frame.size.width, sizeTolerance) &&
               near(now->frame.size.height, frame.size.height, sizeTolerance);
    });
}

} // namespace korvane
