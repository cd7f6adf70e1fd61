#pragma once

#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace korvane {

// A second connection to the X server, beside Qt's, for questions asked over and over (the
// auto-hide pointer check, twenty times a second). A reply on Qt's connection is taken by Qt's
// reader thread, which then hands it to the main thread: three wake-ups for one answer. This
// connection selects no events and only the main thread uses it, so the thread that asks is the
// one the reply wakes.
class X11PollConnection {
public:
    // Connected to `display` (as in DISPLAY); nullptr when the server refuses another client.
    static std::unique_ptr<X11PollConnection> open(const std::string& display);

    X11PollConnection(const X11PollConnection&) = delete;
    X11PollConnection& operator=(const X11PollConnection&) = delete;
    ~X11PollConnection();

    xcb_connection_t* connection() const { return connection_; }

private:
    explicit X11PollConnection(xcb_connection_t* connection) : connection_(connection) {}

    xcb_connection_t* connection_;
};

} // namespace korvane
