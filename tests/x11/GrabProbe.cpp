#include "GrabProbe.hpp"

#include <cstdlib>
#include <xcb/xcb.h>

namespace korvane::test {
namespace {

xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

} // namespace

bool keyboardIsFree() {
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const auto grab = xcb_grab_keyboard(other, 1, rootOf(other), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC);
    // Let go in the same batch of requests, before waiting for the answer: a client that asks for
    // the keyboard meanwhile (a menu opening) is refused only if the server takes its request
    // between these two.
    xcb_ungrab_keyboard(other, XCB_CURRENT_TIME);
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(other, grab, nullptr);
    const bool free = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    xcb_disconnect(other);
    return free;
}

bool pointerIsFree() {
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
        other,
        xcb_grab_pointer(other, 1, rootOf(other), XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool free = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    xcb_ungrab_pointer(other, XCB_CURRENT_TIME);
    xcb_disconnect(other);
    return free;
}

} // namespace korvane::test
