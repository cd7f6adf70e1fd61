#include "X11/X11PollConnection.hpp"

#include "X11/XcbReply.hpp"

#include <cstdlib>
#include <xcb/xinput.h>

namespace korvane {

namespace {

// Questions this far apart are no longer a poll: the raw events stop until the next one.
constexpr int pauseMilliseconds = 500;

// A connection to `display` on its screen's root; nullptr when the server refuses it.
xcb_connection_t* connect(const std::string& display, xcb_window_t& root) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i) {
        xcb_screen_next(&screens);
    }
    root = screens.data->root;
    return connection;
}

} // namespace

std::unique_ptr<X11PollConnection> X11PollConnection::open(const std::string& display) {
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_connection_t* connection = connect(display, root);
    if (connection == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<X11PollConnection>(
        new X11PollConnection(connection, connect(display, root), root));
}

X11PollConnection::X11PollConnection(xcb_connection_t* connection, xcb_connection_t* events,
                                     xcb_window_t root)
    : connection_(connection), events_(events), root_(root), pause_(std::make_unique<QTimer>()) {
    hasRawEvents_ = events_ != nullptr && hasRawEvents();
    pause_->setSingleShot(true);
    pause_->setInterval(pauseMilliseconds);
    QObject::connect(pause_.get(), &QTimer::timeout, [this] { watchPointer(false); });
    if (events_ != nullptr) {
        arrivals_ =
            std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(events_), QSocketNotifier::Read);
        arrivals_->setEnabled(false);
        QObject::connect(arrivals_.get(), &QSocketNotifier::activated, [this] {
            arrived_ = true;
            arrivals_->setEnabled(false);
        });
    }
}

X11PollConnection::~X11PollConnection() {
    arrivals_.reset();
    pause_.reset();
    if (events_ != nullptr) {
        xcb_disconnect(events_);
    }
    xcb_disconnect(connection_);
}

bool X11PollConnection::hasRawEvents() {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(events_, &xcb_input_id);
    if (extension == nullptr || !extension->present) {
        return false;
    }
    // Before 2.1 raw events reach only the client holding a grab.
    const auto version =
        takeReply(xcb_input_xi_query_version_reply, events_, xcb_input_xi_query_version(events_, 2, 2));
    return version &&
           (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
}

void X11PollConnection::watchPointer(bool watch) {
    struct Selection {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                watch ? XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                            XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE
                      : 0u};
    xcb_input_xi_select_events(events_, root_, 1, &selection.head);
    xcb_flush(events_);
    watchingPointer_ = watch;
    drainEvents();
}

bool X11PollConnection::drainEvents() {
    bool any = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(events_)) {
        any = true;
        std::free(event);
    }
    arrived_ = false;
    // Level-triggered: events left unread would report at once.
    arrivals_->setEnabled(watchingPointer_);
    return any;
}

bool X11PollConnection::pointerMayHaveChanged() {
    if (!hasRawEvents_ || xcb_connection_has_error(events_) != 0) {
        return true;
    }
    // Restarted once half its time has passed, not at every question: each restart takes the timer
    // off the loop's timer list and puts it back, twenty times a second. The selection goes a
    // quarter to half a second after the last question.
    if (!pause_->isActive() || pause_->remainingTime() < pauseMilliseconds / 2) {
        pause_->start();
    }
    if (!watchingPointer_) {
        watchPointer(true);
        return true; // whatever happened while nobody watched is unknown
    }
    // Everything that arrives there is a raw pointer event, or an error, which tells nothing of
    // the pointer: asking again is the safe answer.
    return arrived_ && drainEvents();
}

} // namespace korvane
