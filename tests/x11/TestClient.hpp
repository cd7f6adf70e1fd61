#pragma once

#include "Foundation/Geometry.hpp"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace korvane::test {

// Another X client on the test's server, with windows whose properties a test sets at will (the
// absurd ones included), as the other applications on the desktop would.
class TestClient {
public:
    TestClient();
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    xcb_connection_t* connection() const { return c_; }
    xcb_atom_t atom(const std::string& name);
    // A top-level window of that size at (x, y), white, not yet mapped.
    xcb_window_t createWindow(const Rect& geometry);
    // A top-level window of that size at (x, y) whose background the server paints in `pixel`, not
    // yet mapped: of the screen's own visual (0x00RRGGBB), or with `argb` of depth 32 on an ARGB
    // visual (0xAARRGGBB, premultiplied). XCB_NONE when the server has no ARGB visual.
    xcb_window_t createWindow(const Rect& geometry, std::uint32_t pixel, bool argb = false);
    void setProperty(xcb_window_t window, const std::string& name, xcb_atom_t type, int format,
                     const void* data, std::uint32_t count, bool append = false);
    void setCardinals(xcb_window_t window, const std::string& name, const std::vector<std::uint32_t>& values);
    void setAtoms(xcb_window_t window, const std::string& name, const std::vector<std::string>& atoms);
    void setText(xcb_window_t window, const std::string& name, const std::string& text);
    void map(xcb_window_t window);
    void destroy(xcb_window_t window);
    // Waits until the server has handled everything sent.
    void sync();
    // Whether the client that made `window` answers `_NET_WM_PING` on it within `bound`: toolkits
    // answer it on their main thread, so an answer says that the client's main loop turns.
    bool answersPing(xcb_window_t window, std::chrono::milliseconds bound);

private:
    xcb_connection_t* c_;
    xcb_window_t root_;
    // The timestamp of the last ping sent, which its answer carries back.
    std::uint32_t ping_ = 0;
};

// The standard output of a command run to its end (xprop, xwininfo, wmctrl, xdotool), or to `bound`:
// generous, as a loaded machine can take seconds to start a small program.
std::string runCommand(const std::vector<std::string>& argv,
                       std::chrono::milliseconds bound = std::chrono::seconds(60));

} // namespace korvane::test
