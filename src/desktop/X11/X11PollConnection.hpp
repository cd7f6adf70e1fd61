#pragma once

#include <QSocketNotifier>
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
// Beside it, a third connection takes nothing but the X Input extension's raw pointer events on
// the root (motion, button presses and releases), which reach it whichever window the pointer is
// over. Nobody waits for them: the loop tells when the first of them comes, and only the first,
// so a moving mouse wakes korvane at most once between questions. None since the last question
// means the pointer is where it was last read, so that read still holds and neither connection
// need be read or asked. The answers stay off that connection: an answer would seem an event,
// and wake the loop. The events are selected only while questions keep coming: within half a
// second after the last one the selection is dropped, so the server never keeps a growing
// backlog for a connection nobody reads.
class X11PollConnection {
public:
    // Connected to `display` (as in DISPLAY); nullptr when the server refuses another client.
    static std::unique_ptr<X11PollConnection> open(const std::string& display);

    X11PollConnection(const X11PollConnection&) = delete;
    X11PollConnection& operator=(const X11PollConnection&) = delete;
    ~X11PollConnection();

    // The connection for questions.
    xcb_connection_t* connection() const { return connection_; }

    // Whether the pointer may have moved, or a button been pressed or released, since the last
    // call: raw pointer events came in between. Always true without the X Input extension (2.1 or
    // later), which alone tells of motion over other clients' windows, or without the events'
    // connection, and on the first call after a pause, which starts watching again.
    bool pointerMayHaveChanged();

private:
    X11PollConnection(xcb_connection_t* connection, xcb_connection_t* events, xcb_window_t root);

    // Whether the server has raw events for every client (X Input 2.1 or later).
    bool hasRawEvents();
    // Selects the raw pointer events on the root, or drops them and what came of them.
    void watchPointer(bool watch);
    // Frees every event that came; whether there was one.
    bool drainEvents();

    xcb_connection_t* connection_;
    // nullptr when the server refused it.
    xcb_connection_t* events_;
    xcb_window_t root_;
    bool hasRawEvents_ = false;
    bool watchingPointer_ = false;
    // Drops the selection when questions stop.
    std::unique_ptr<QTimer> pause_;
    // Tells of the first event after the events were last read, then waits until they are.
    std::unique_ptr<QSocketNotifier> arrivals_;
    bool arrived_ = false;
};

} // namespace korvane
