#pragma once

#include "Foundation/Cancellable.hpp"
#include "Foundation/SubscriberList.hpp"
#include "X11/X11PollConnection.hpp"

#include <QAbstractNativeEventFilter>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace korvane {

// Korvane's link to the X server: Qt's own xcb connection and root window, the atom cache and the
// one native event filter through which every X11 facility receives the events it asked for.
// Facilities subscribe by event type and never poll what X announces; what must be polled is
// asked on a second connection of korvane's own (`pollConnection`).
class X11Connection final : public QAbstractNativeEventFilter {
public:
    using EventList = SubscriberList<const xcb_generic_event_t&>;

    // Qt's connection when Qt runs on xcb; nullptr on any other platform (offscreen, Wayland
    // without XWayland), where the X11 facilities fall back to their "absent" forms. The returned
    // object filters Qt's events until it is destroyed.
    static std::unique_ptr<X11Connection> fromQt();

    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;
    ~X11Connection() override;

    xcb_connection_t* connection() const { return connection_; }
    // The connection for polls, opened on first use: same server, same screens and root, no
    // events. Qt's connection when the server refuses a second one.
    xcb_connection_t* pollConnection();
    // Whether the pointer may have moved or its buttons changed since the last call, as the poll
    // connection hears of it; always true when polling on Qt's connection.
    bool pointerMayHaveChanged();
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }
    int screenNumber() const { return screenNumber_; }
    // The EWMH helper's atoms and requests (`_NET_*`), interned once at start.
    xcb_ewmh_connection_t& ewmh() { return ewmh_; }

    // The atom of `name`, interned on first use and kept; XCB_ATOM_NONE when the server refuses.
    xcb_atom_t atom(std::string_view name);
    // The name of `atom`, or its number when the server knows no such atom.
    std::string atomName(xcb_atom_t atom);
    // The same on any connection, also one opened before Qt's.
    static std::string atomName(xcb_connection_t* connection, xcb_atom_t atom);
    // Interns several names with one round trip: all requests first, then the replies.
    void internAtoms(std::initializer_list<std::string_view> names);

    // Adds `mask` to what is already selected on `window`, never replacing it (Qt selects its own
    // events on the root and on its windows).
    void addEventMask(xcb_window_t window, std::uint32_t mask);
    // The same for several windows with one round trip; windows that are gone are skipped quietly.
    void addEventMask(const std::vector<xcb_window_t>& windows, std::uint32_t mask);

    // The child of the root that holds `window` (for a managed window, the window manager's frame
    // around it; else the window itself), XCB_WINDOW_NONE when the window is gone or nested past
    // any frame's depth.
    xcb_window_t topLevelOf(xcb_window_t window);

    // Delivers every event whose type (synthetic bit cleared) is `responseType`: a core event code
    // such as XCB_PROPERTY_NOTIFY, or an extension's first event plus its code.
    [[nodiscard]] Cancellable subscribe(std::uint8_t responseType, EventList::Handler handler);

    // The server time of the latest key or button press seen by the filter; activation requests
    // carry it so the window manager's focus-stealing prevention treats them as the user's.
    xcb_timestamp_t lastUserTime() const { return lastUserTime_; }

    // Logs that another client's `property` held more than korvane takes of it (`bound` values),
    // once per property: a client that keeps rewriting it does not flood the log.
    void reportOverBound(xcb_atom_t property, std::uint64_t bound);

    // Hands one event to its subscribers. The event filter calls it for every event Qt reads.
    void dispatch(const xcb_generic_event_t& event);

    // Keeps the property changes of another client's `window` from Qt for as long as korvane runs:
    // korvane's subscribers still get them, Qt's own handlers never do (see X11XSettingsWatch).
    void withholdPropertyChangesFromQt(xcb_window_t window);

    // Runs `then` in the event filter once the filter has handed on every event the server sent
    // before it handles the requests sent so far. A reply is newer than the events still on their
    // way to the filter: this tells when they have all come. `then` never runs if the connection
    // breaks or this object goes first.
    void afterEventsSentSoFar(std::function<void()> then);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    X11Connection(xcb_connection_t* connection, std::string display, int screenNumber);

    xcb_connection_t* connection_;
    // The display Qt connected to (DISPLAY), for the poll connection.
    std::string display_;
    int screenNumber_;
    std::unique_ptr<X11PollConnection> poll_;
    bool pollOpened_ = false;
    xcb_screen_t* screen_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    std::map<std::string, xcb_atom_t, std::less<>> atoms_;
    std::map<std::uint8_t, EventList> subscribers_;
    xcb_timestamp_t lastUserTime_ = XCB_CURRENT_TIME;
    std::set<xcb_atom_t> reportedOverBound_;
    std::set<xcb_window_t> withheldFromQt_;
    // The unmapped window that the marks of afterEventsSentSoFar are sent to (created on first
    // use), and what runs when each mark comes back, by its number.
    xcb_window_t markWindow_ = XCB_WINDOW_NONE;
    std::uint32_t lastMark_ = 0;
    std::map<std::uint32_t, std::function<void()>> afterMarks_;
};

} // namespace korvane
