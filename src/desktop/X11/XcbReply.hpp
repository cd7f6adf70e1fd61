#pragma once

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace korvane {

// An xcb reply, freed when the owner goes (xcb allocates them with malloc).
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using XcbReply = std::unique_ptr<T, XcbFree>;

// The reply to `cookie`, or null when the request failed. The error is taken and dropped here, so
// it never reaches the event queue: a window that vanished between event and request is an
// ordinary outcome, not something for Qt to log.
template <class T, class Cookie>
XcbReply<T> takeReply(T* (*replyFunction)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                      xcb_connection_t* connection, Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    XcbReply<T> reply(replyFunction(connection, cookie, &error));
    std::free(error);
    return reply;
}

} // namespace korvane
