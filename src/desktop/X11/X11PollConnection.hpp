#pragma once

#include <QTimer>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace korvane {

// A second connection to the X server, beside Qt's, for questions asked over and over (the
// auto-hide pointer check, twenty times a second). A reply on Qt's connection is taken by Qt's
// reader thread, which then hands it to the main thread: three wake-ups for one answer. Only the
// main thread uses this connection, so the thread that asks is the one the reply wakes.
//
// Its only events are the X Input extension's raw pointer events on the root (motion, button
// presses and releases), which reach it whichever window the pointer is over. Nobody waits for
// them: they pile up in the socket until the next question, and none there means the pointer is
// where it was last read, so that read still holds and no request need be sent. They are selected
// only while questions keep coming: within half a second after the last one the selection is
// dropped, so the server never keeps a growing backlog for a connection nobody reads.
class X11PollConnection {
public:
    // Connected to `display` (as in DISPLAY); nullptr when the server refuses another client.
    static std::unique_ptr<X11PollConnection> open(const std::string& display);

    X11PollConnection(const X11PollConnection&) = delete;
    X11PollConnection& operator=(const X11PollConnection&) = delete;
    ~X11PollConnection();

    xcb_connection_t* connection() const { return connection_; }

    // Whether the pointer may have moved, or a button been pressed or released, since the last
    // call: raw pointer events came in between. Always true without the X Input extension (2.1 or
    // later), which alone tells of motion over other clients' windows, and on the first call after
    // a pause, which starts watching again.
    bool pointerMayHaveChanged();

private:
    X11PollConnection(xcb_connection_t* connection, xcb_window_t root);

    // Whether the server has raw events for every client (X Input 2.1 or later).
    bool hasRawEvents();
    // Selects the raw pointer events on the root, or drops them and what came of them.
    void watchPointer(bool watch);
    // Frees every event queued; whether there was one.
    bool drainEvents();

    xcb_connection_t* connection_;
    xcb_window_t root_;
    bool hasRawEvents_ = false;
    bool watchingPointer_ = false;
    // Drops the selection when questions stop.
    std::unique_ptr<QTimer> pause_;
};

} // namespace korvane
