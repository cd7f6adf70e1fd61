// Atoms for the small plain-xcb clients the X11 tests and benchmarks start.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <xcb/xcb.h>

// The server's atom for `name`, made if it is new; XCB_ATOM_NONE when the server gives no answer.
inline xcb_atom_t intern(xcb_connection_t* c, std::string_view name) {
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}
