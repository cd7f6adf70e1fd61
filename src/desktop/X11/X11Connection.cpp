/*
 * Shares the xcb connection Qt opened and routes the events Qt reads from it to korvane's
 * subscribers first. fromQt builds the object and installs it as a native event filter; from then
 * on nativeEventFilter takes out the object's own marks and passes the rest to dispatch, which
 * calls the subscribers before Qt handles the event. Work on several atoms or windows sends its
 * queries together and reads the replies afterwards, so a batch costs one waiting time. The main
 * connection stays Qt's: the destructor releases what was created on it and never disconnects it.
 */
#include "X11/X11Connection.hpp"

#include "Foundation/Logger.hpp"
#include "X11/XcbReply.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <vector>

namespace korvane {

namespace {

// The server sets this bit in the response type of events a client sent with SendEvent. Clearing
// it files them with the real ones: 0xA1 (161) becomes 33, XCB_CLIENT_MESSAGE.
constexpr std::uint8_t kSyntheticBit = 0x80;

} // namespace

std::unique_ptr<X11Connection> X11Connection::fromQt() {
    auto* app = qGuiApp;
    if (app == nullptr) {
        return nullptr;
    }
    // The interface is null unless Qt runs on xcb, so this call doubles as the platform test.
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        return nullptr;
    }
    // Qt opens its connection on the display's default screen.
    const char* display = std::getenv("DISPLAY");
    // Stays 0 when DISPLAY is unset or cannot be parsed; ":1.2" makes it 2.
    int screenNumber = 0;
    char* host = nullptr;
    int displayNumber = 0;
    // xcb_parse_display returns nonzero on success and then hands over an allocated host string,
    // which the caller must free; only the screen number is used.
    if (display != nullptr && xcb_parse_display(display, &host, &displayNumber, &screenNumber) != 0) {
        std::free(host);
    }
    std::unique_ptr<X11Connection> connection(
        new X11Connection(x11->connection(), display != nullptr ? display : "", screenNumber));
    // Qt keeps a bare pointer to the filter, so the destructor has to take it out again.
    QCoreApplication::instance()->installNativeEventFilter(connection.get());
    return connection;
}

X11Connection::X11Connection(xcb_connection_t* connection, std::string display, int screenNumber)
    : connection_(connection), display_(std::move(display)), screenNumber_(screenNumber) {
    auto iterator = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // `rem` counts the current screen too, so stopping at 1 keeps the iterator on the last valid
    // one: with a single screen and screenNumber_ 2 the loop never runs and screen 0 is taken.
    for (int i = 0; i < screenNumber_ && iterator.rem > 1; ++i) {
        xcb_screen_next(&iterator);
    }
    screen_ = iterator.data;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection_, &ewmh_);
    // Waits for the replies to the requests sent just above and frees the cookies; before this,
    // ewmh_ holds no usable atoms.
    xcb_ewmh_init_atoms_replies(&ewmh_, cookies, nullptr);
}

X11Connection::~X11Connection() {
    // The application object may already be gone at shutdown, and its filter list with it.
    if (auto* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(this);
    }
    // Qt's connection can outlive this object, so the server would not remove the window by itself
    // yet.
    if (markWindow_ != XCB_WINDOW_NONE) {
        xcb_destroy_window(connection_, markWindow_);
        xcb_flush(connection_);
    }
    xcb_ewmh_connection_wipe(&ewmh_);
}

xcb_connection_t* X11Connection::pollConnection() {
    if (!pollOpened_) {
        // Set before the attempt, so a refusal is met and logged once and later calls go straight
        // to the main connection.
        pollOpened_ = true;
        poll_ = X11PollConnection::open(display_);
        if (!poll_) {
            Logger::screen().error(
                "The X server refused a second connection; Korvane polls on its main one.");
        }
    }
    return poll_ ? poll_->connection() : connection_;
}

bool X11Connection::pointerMayHaveChanged() {
    // poll_ is null before the first use as well as after a refusal; opening it first leaves
    // refusal as the only meaning.
    pollConnection();
    return !poll_ || poll_->pointerMayHaveChanged();
}

xcb_atom_t X11Connection::atom(std::string_view name) {
    if (const auto found = atoms_.find(name); found != atoms_.end()) {
        return found->second;
    }
    internAtoms({name});
    // internAtoms stores an entry even for a failed request, so this lookup always finds one; a
    // failure stays cached as XCB_ATOM_NONE.
    return atoms_.find(name)->second;
}

void X11Connection::internAtoms(std::initializer_list<std::string_view> names) {
    std::vector<std::pair<std::string_view, xcb_intern_atom_cookie_t>> pending;
    for (const auto name : names) {
        if (!atoms_.contains(name)) {
            pending.emplace_back(
                name, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()));
        }
    }
    for (const auto& [name, cookie] : pending) {
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
        atoms_.emplace(std::string(name), reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE});
    }
}

void X11Connection::addEventMask(xcb_window_t window, std::uint32_t mask) {
    addEventMask(std::vector<xcb_window_t>{window}, mask);
}

void X11Connection::addEventMask(const std::vector<xcb_window_t>& windows, std::uint32_t mask) {
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (const auto window : windows) {
        cookies.push_back(xcb_get_window_attributes(connection_, window));
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto attributes = takeReply(xcb_get_window_attributes_reply, connection_, cookies[i]);
        if (!attributes) {
            continue; // the window is gone
        }
        // Changing the attribute replaces this client's whole mask, so the bits already selected
        // are merged in: 0x400000 with 0x080000 added becomes 0x480000.
        const std::uint32_t combined = attributes->your_event_mask | mask;
        if (combined != attributes->your_event_mask) {
            // Checked and discarded: a window that vanishes meanwhile raises no error in Qt's log.
            const auto cookie =
                xcb_change_window_attributes_checked(connection_, windows[i], XCB_CW_EVENT_MASK, &combined);
            xcb_discard_reply(connection_, cookie.sequence);
        }
    }
    xcb_flush(connection_);
}

// Climbs one parent per round trip until the parent is the root: for client 7 in window 5 in frame
// 3, three queries return 3. The root itself has no parent, so it yields XCB_WINDOW_NONE.
xcb_window_t X11Connection::topLevelOf(xcb_window_t window) {
    // Window managers nest a client's window a few levels deep in their frame; a chain longer
    // than this is no frame.
    constexpr int maximumDepth = 16;
    for (int depth = 0; depth < maximumDepth && window != XCB_WINDOW_NONE; ++depth) {
        const auto tree = takeReply(xcb_query_tree_reply, connection_, xcb_query_tree(connection_, window));
        if (!tree) {
            return XCB_WINDOW_NONE;
        }
        if (tree->parent == tree->root) {
            return window;
        }
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

std::string X11Connection::atomName(xcb_atom_t atom) {
    return atomName(connection_, atom);
}

std::string X11Connection::atomName(xcb_connection_t* connection, xcb_atom_t atom) {
    const auto name = takeReply(xcb_get_atom_name_reply, connection, xcb_get_atom_name(connection, atom));
    // The name in the reply has no terminating zero, so its length must go with it.
    return name ? std::string(xcb_get_atom_name_name(name.get()),
                              static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())))
                : std::to_string(atom);
}

void X11Connection::reportOverBound(xcb_atom_t property, std::uint64_t bound) {
    if (!reportedOverBound_.insert(property).second) {
        return;
    }
    Logger::screen().error(
        "X property %{public}s goes past its bound of %lu; Korvane reads no more than that.",
        atomName(property), bound);
}

Cancellable X11Connection::subscribe(std::uint8_t responseType, EventList::Handler handler) {
    // The key is masked as in dispatch, so both sides meet on the same list; the first
    // subscription to a type creates it.
    return subscribers_[static_cast<std::uint8_t>(responseType & ~kSyntheticBit)].add(std::move(handler));
}

void X11Connection::dispatch(const xcb_generic_event_t& event) {
    const auto type = static_cast<std::uint8_t>(event.response_type & ~kSyntheticBit);
    if (type == XCB_KEY_PRESS || type == XCB_BUTTON_PRESS) {
        // Key and button presses share one layout, so a single cast reads the time of both. It is
        // stored before the subscribers run, so a handler asking for lastUserTime gets this press.
        lastUserTime_ = reinterpret_cast<const xcb_key_press_event_t&>(event).time;
    }
    if (const auto found = subscribers_.find(type); found != subscribers_.end()) {
        found->second.notify(event);
    }
}

void X11Connection::withholdPropertyChangesFromQt(xcb_window_t window) {
    withheldFromQt_.insert(window);
}

void X11Connection::afterEventsSentSoFar(std::function<void()> then) {
    if (markWindow_ == XCB_WINDOW_NONE) {
        markWindow_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, 0, markWindow_, root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    xcb_client_message_event_t mark{};
    mark.response_type = XCB_CLIENT_MESSAGE;
    mark.format = 32;
    mark.window = markWindow_;
    mark.type = atom("_KORVANE_EVENTS_MARK");
    mark.data.data32[0] = ++lastMark_;
    // Filed under the number the message carries, which is how nativeEventFilter finds it when the
    // mark returns.
    afterMarks_.emplace(lastMark_, std::move(then));
    // With no event mask the server sends the event to the window's creator: to korvane alone, in
    // its place among the events the requests before it caused.
    xcb_send_event(connection_, 0, markWindow_, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&mark));
    xcb_flush(connection_);
}

bool X11Connection::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || message == nullptr) {
        return false;
    }
    const auto& event = *static_cast<const xcb_generic_event_t*>(message);
    // The last test matters before the first mark: markWindow_ is still XCB_WINDOW_NONE then, and
    // a message naming window 0 would otherwise match.
    if ((event.response_type & ~kSyntheticBit) == XCB_CLIENT_MESSAGE &&
        reinterpret_cast<const xcb_client_message_event_t&>(event).window == markWindow_ &&
        markWindow_ != XCB_WINDOW_NONE) {
        const auto found =
            afterMarks_.find(reinterpret_cast<const xcb_client_message_event_t&>(event).data.data32[0]);
        if (found != afterMarks_.end()) {
            // Moved out and erased before the call: `then` may ask for another mark, which changes
            // the map, and each entry runs at most once.
            const std::function<void()> then = std::move(found->second);
            afterMarks_.erase(found);
            then();
        }
        return true; // korvane's own: Qt knows nothing of the window
    }
    // Subscribers run before the withheld windows are looked up, so they still get what Qt is
    // denied, and a window withheld by a handler counts from this very event.
    dispatch(event);
    // Qt handles every other event itself.
    return (event.response_type & ~kSyntheticBit) == XCB_PROPERTY_NOTIFY &&
           withheldFromQt_.contains(reinterpret_cast<const xcb_property_notify_event_t&>(event).window);
}

} // namespace korvane
