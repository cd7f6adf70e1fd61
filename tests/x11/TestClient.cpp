/*
 * Acts as a second X client for the tests, over a connection of its own, so its windows reach the
 * server as another application's would. Requests to create windows and set properties are only
 * queued on that connection; map(), destroy() and sync() then wait for a server round trip, after
 * which everything queued earlier has been handled. The ping check sends a numbered message to a
 * window's client and reads this connection's events until the matching answer arrives or time
 * runs out. A separate helper runs command line tools and returns what they print.
 */
#include "TestClient.hpp"

#include "helpers/WmPing.hpp"

#include <QProcess>
#include <cerrno>
#include <cstdlib>
#include <poll.h>

namespace korvane::test {

// The null display name makes xcb read DISPLAY. The root is the first screen's, the same screen
// that createWindow() takes its visuals from.
TestClient::TestClient() : c_(xcb_connect(nullptr, nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
}

TestClient::~TestClient() {
    xcb_disconnect(c_);
}

// The 0 lets the server create a name it does not know yet, so a test can use invented atoms. Each
// call is a round trip, and the malloc'd reply has to be freed here.
xcb_atom_t TestClient::atom(const std::string& name) {
    auto* reply = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

namespace {

// The first TrueColor visual of depth 32, which holds alpha; 0 when there is none.
xcb_visualid_t argbVisual(const xcb_screen_t& screen) {
    for (auto depth = xcb_screen_allowed_depths_iterator(&screen); depth.rem > 0; xcb_depth_next(&depth)) {
        if (depth.data->depth != 32) {
            continue;
        }
        for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem > 0;
             xcb_visualtype_next(&visual)) {
            if (visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
                return visual.data->visual_id;
            }
        }
    }
    return 0;
}

} // namespace

xcb_window_t TestClient::createWindow(const Rect& geometry) {
    return createWindow(geometry, xcb_setup_roots_iterator(xcb_get_setup(c_)).data->white_pixel);
}

xcb_window_t TestClient::createWindow(const Rect& geometry, std::uint32_t pixel, bool argb) {
    const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    // Copying the parent's depth matches the root visual chosen below; a depth and visual that do
    // not belong together make the server refuse the window.
    std::uint8_t depth = XCB_COPY_FROM_PARENT;
    xcb_visualid_t visual = screen->root_visual;
    std::uint32_t mask = XCB_CW_BACK_PIXEL;
    std::vector<std::uint32_t> values{pixel};
    if (argb) {
        visual = argbVisual(*screen);
        if (visual == 0) {
            return XCB_NONE;
        }
        // A visual other than the parent's needs a colormap and border of its own.
        const xcb_colormap_t colormap = xcb_generate_id(c_);
        xcb_create_colormap(c_, XCB_COLORMAP_ALLOC_NONE, colormap, root_, visual);
        depth = 32;
        mask |= XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP;
        // The server reads the values in ascending order of their mask bits: background pixel,
        // border pixel, colormap. So the list becomes {pixel, 0, colormap}, and a further
        // attribute must go in at its bit's place.
        values.insert(values.end(), {0, colormap});
    }
    const xcb_window_t window = xcb_generate_id(c_);
    xcb_create_window(c_, depth, window, root_, static_cast<std::int16_t>(geometry.origin.x),
                      static_cast<std::int16_t>(geometry.origin.y),
                      static_cast<std::uint16_t>(geometry.size.width),
                      static_cast<std::uint16_t>(geometry.size.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      visual, mask, values.data());
    return window;
}

// The count is in items of `format` bits, not in bytes: two cardinals at format 32 are count 2,
// five characters at format 8 are count 5. The change stays queued after the call, as the round
// trip of atom() comes before it.
void TestClient::setProperty(xcb_window_t window, const std::string& name, xcb_atom_t type, int format,
                             const void* data, std::uint32_t count, bool append) {
    xcb_change_property(c_, append ? XCB_PROP_MODE_APPEND : XCB_PROP_MODE_REPLACE, window, atom(name), type,
                        static_cast<std::uint8_t>(format), count, data);
}

void TestClient::setCardinals(xcb_window_t window, const std::string& name,
                              const std::vector<std::uint32_t>& values) {
    setProperty(window, name, XCB_ATOM_CARDINAL, 32, values.data(),
                static_cast<std::uint32_t>(values.size()));
}

void TestClient::setAtoms(xcb_window_t window, const std::string& name,
                          const std::vector<std::string>& atoms) {
    std::vector<xcb_atom_t> values;
    for (const auto& a : atoms) {
        values.push_back(atom(a));
    }
    setProperty(window, name, XCB_ATOM_ATOM, 32, values.data(), static_cast<std::uint32_t>(values.size()));
}

// The length is in bytes of UTF-8, without a terminating null.
void TestClient::setText(xcb_window_t window, const std::string& name, const std::string& text) {
    setProperty(window, name, atom("UTF8_STRING"), 8, text.data(), static_cast<std::uint32_t>(text.size()));
}

void TestClient::map(xcb_window_t window) {
    xcb_map_window(c_, window);
    sync();
}

void TestClient::destroy(xcb_window_t window) {
    xcb_destroy_window(c_, window);
    sync();
}

void TestClient::sync() {
    // The focus itself is of no interest: the server handles a client's requests in order, so this
    // reply proves that all the earlier ones are done.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

bool TestClient::answersPing(xcb_window_t window, std::chrono::milliseconds bound) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + bound;
    // The answer goes to the root window, to the clients listening to its structure.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // This replaces whatever event mask this client had on the root, and it stays selected after
    // the call.
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    const xcb_atom_t ping = atom("_NET_WM_PING");
    // A fresh number for each ping, starting at 1, keeps a late answer to ping 1 from passing for
    // the answer to ping 2.
    sendWmPing(c_, window, protocols, ping, ++ping_);
    for (;;) {
        // Empties xcb's own queue before polling: events already read from the socket along with a
        // reply would not make it readable again. Events other than the answer are dropped.
        while (xcb_generic_event_t* received = xcb_poll_for_event(c_)) {
            const bool answer = wmPingAnswered(*received, protocols, ping) == ping_;
            std::free(received);
            if (answer) {
                return true;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Whole milliseconds only, so 0.4 ms left counts as none. A negative timeout must not
        // reach poll(), which would then wait without end.
        if (left.count() <= 0) {
            return false;
        }
        pollfd readable{xcb_get_file_descriptor(c_), POLLIN, 0};
        // A signal that interrupts the wait is no failure; the loop goes round with the time left
        // worked out anew.
        if (::poll(&readable, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            return false;
        }
    }
}

std::string runCommand(const std::vector<std::string>& argv, std::chrono::milliseconds bound) {
    QProcess process;
    QStringList arguments;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        arguments << QString::fromStdString(argv[i]);
    }
    process.start(QString::fromStdString(argv.front()), arguments);
    // The result is ignored on purpose of the contract: at the bound, the output so far is
    // returned, and the QProcess destructor kills a command still running. A program that cannot
    // start gives an empty string.
    process.waitForFinished(static_cast<int>(bound.count()));
    return process.readAllStandardOutput().toStdString();
}

} // namespace korvane::test
