#include "X11/X11PollConnection.hpp"

#include "X11/XcbReply.hpp"

#include <cstdlib>
#include <xcb/xinput.h>

namespace korvane {

std::unique_ptr<X11PollConnection> X11PollConnection::open(const std::string& display) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    std::unique_ptr<X11PollConnection> poll(new X11PollConnection(connection));
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i) {
        xcb_screen_next(&screens);
    }
    poll->watchingPointer_ = poll->watchPointer(*screens.data);
    return poll;
}

X11PollConnection::~X11PollConnection() {
    xcb_disconnect(connection_);
}

bool X11PollConnection::watchPointer(const xcb_screen_t& screen) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_input_id);
    if (extension == nullptr || !extension->present) {
        return false;
    }
    // Before 2.1 raw events reach only the client holding a grab.
    const auto version = takeReply(xcb_input_xi_query_version_reply, connection_,
                                   xcb_input_xi_query_version(connection_, 2, 2));
    if (!version ||
        (version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1))) {
        return false;
    }
    struct Selection {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    const xcb_void_cookie_t selected =
        xcb_input_xi_select_events_checked(connection_, screen.root, 1, &selection.head);
    if (xcb_generic_error_t* error = xcb_request_check(connection_, selected)) {
        std::free(error);
        return false;
    }
    return true;
}

bool X11PollConnection::pointerMayHaveChanged() {
    bool changed = !watchingPointer_ || xcb_connection_has_error(connection_) != 0;
    // Everything that arrives here is a raw pointer event (or an error, which tells nothing of the
    // pointer: asking again is the safe answer).
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        changed = true;
        std::free(event);
    }
    return changed;
}

} // namespace korvane
