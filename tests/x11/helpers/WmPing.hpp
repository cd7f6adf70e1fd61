// _NET_WM_PING as the X11 tests and benchmarks send it, to time a client's main loop.
#pragma once

#include <cstdint>
#include <optional>
#include <xcb/xcb.h>

// Sends `window` a ping carrying `stamp`; its client answers on the root, to the root's structure
// listeners.
inline void sendWmPing(xcb_connection_t* c, xcb_window_t window, xcb_atom_t protocols, xcb_atom_t ping,
                       std::uint32_t stamp) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = ping;
    event.data.data32[1] = stamp;
    event.data.data32[2] = window;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// The stamp of the ping `event` answers; none when it answers no ping.
inline std::optional<std::uint32_t> wmPingAnswered(const xcb_generic_event_t& event, xcb_atom_t protocols,
                                                   xcb_atom_t ping) {
    const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
    if ((event.response_type & 0x7f) != XCB_CLIENT_MESSAGE || message.type != protocols ||
        message.data.data32[0] != ping) {
        return std::nullopt;
    }
    return message.data.data32[1];
}
