#include "X11/X11PollConnection.hpp"

#include "X11/XcbReply.hpp"

#include <cstdlib>
#include <xcb/xinput.h>

namespace korvane {

namespace {

// Questions this far apart are no longer a poll: the raw events stop until the next one.
constexpr int pauseMilliseconds = 500;

} // namespace

std::unique_ptr<X11PollConnection> X11PollConnection::open(const std::string& display) {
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
    return std::unique_ptr<X11PollConnection>(new X11PollConnection(connection, screens.data->root));
}

X11PollConnection::X11PollConnection(xcb_connection_t* connection, xcb_window_t root)
    : connection_(connection), root_(root), pause_(std::make_unique<QTimer>()) {
    hasRawEvents_ = hasRawEvents();
    pause_->setSingleShot(true);
    pause_->setInterval(pauseMilliseconds);
    QObject::connect(pause_.get(), &QTimer::timeout, [this] { watchPointer(false); });
}

X11PollConnection::~X11PollConnection() {
    pause_.reset();
    xcb_disconnect(connection_);
}

bool X11PollConnection::hasRawEvents() {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_input_id);
    if (extension == nullptr || !extension->present) {
        return false;
    }
    // Before 2.1 raw events reach only the client holding a grab.
    const auto version = takeReply(xcb_input_xi_query_version_reply, connection_,
                                   xcb_input_xi_query_version(connection_, 2, 2));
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
    xcb_input_xi_select_events(connection_, root_, 1, &selection.head);
    xcb_flush(connection_);
    watchingPointer_ = watch;
    if (!watch) {
        drainEvents();
    }
}

bool X11PollConnection::drainEvents() {
    bool any = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        any = true;
        std::free(event);
    }
    return any;
}

bool X11PollConnection::pointerMayHaveChanged() {
    if (!hasRawEvents_ || xcb_connection_has_error(connection_) != 0) {
        return true;
    }
    // Restarted once half its time has passed, not at every question: each restart takes the timer
    // off the loop's timer list and puts it back, twenty times a second. The selection goes a
    // quarter to half a second after the last question.
    if (!pause_->isActive() || pause_->remainingTime() < pauseMilliseconds / 2) {
        pause_->start();
    }
    // Everything that arrives here is a raw pointer event, or an error, which tells nothing of the
    // pointer: asking again is the safe answer.
    const bool changed = drainEvents();
    if (!watchingPointer_) {
        watchPointer(true);
        return true; // whatever happened while nobody watched is unknown
    }
    return changed;
}

} // namespace korvane
