#include "X11/X11PollConnection.hpp"

namespace korvane {

std::unique_ptr<X11PollConnection> X11PollConnection::open(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11PollConnection>(new X11PollConnection(connection));
}

X11PollConnection::~X11PollConnection() {
    xcb_disconnect(connection_);
}

} // namespace korvane
