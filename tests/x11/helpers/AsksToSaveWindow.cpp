// A stand-in for an editor holding unsaved work: one window "Notes" that takes WM_DELETE_WINDOW
// and, asked to close, does not close but shows a second window "Save changes?", as an editor asks
// before it quits. It puts the question itself over its window where the server has that window at
// the moment it is asked (a user-specified position, which the window manager keeps), as toolkits
// centre a dialog on its parent. Of the class "asks-to-save" / "AsksToSave", with its process id. SIGTERM
// ends it at once, unasked, as it ends most applications. It runs until it is ended; when the server ends its
// connection (the window manager closing a client that cannot be asked) it exits with status 3. With
// --without-delete-window its window does not take WM_DELETE_WINDOW, as old clients' windows do not.
#include "XcbAtom.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

xcb_window_t makeWindow(xcb_connection_t* c, const xcb_screen_t* screen, std::string_view title) {
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 100, 100, 320, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
    const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
    const char windowClass[] = "asks-to-save\0AsksToSave";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof(windowClass), windowClass);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, "_NET_WM_NAME"), intern(c, "UTF8_STRING"),
                        8, static_cast<std::uint32_t>(title.size()), title.data());
    return window;
}

// Puts `window` where `over` is on the screen now, as a position the user chose.
void placeOver(xcb_connection_t* c, const xcb_screen_t* screen, xcb_window_t window, xcb_window_t over) {
    auto* origin =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, over, screen->root, 0, 0), nullptr);
    if (origin == nullptr) {
        return;
    }
    const std::int32_t x = origin->dst_x;
    const std::int32_t y = origin->dst_y;
    std::free(origin);
    const std::uint32_t position[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    // WM_NORMAL_HINTS: flags USPosition | USSize, then the obsolete x, y, width and height fields.
    std::uint32_t hints[18] = {1 | 2, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 320, 200};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                        32, 18, hints);
}

} // namespace

int main(int argc, char** argv) {
    const bool takesDelete = !(argc > 1 && std::string_view(argv[1]) == "--without-delete-window");
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        std::fputs("asks-to-save window: no X server\n", stderr);
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t protocols = intern(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = intern(c, "WM_DELETE_WINDOW");
    const xcb_window_t notes = makeWindow(c, screen, "Notes");
    if (takesDelete) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, notes, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    }
    xcb_map_window(c, notes);
    xcb_flush(c);
    xcb_window_t question = XCB_NONE;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool asked =
            (event->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
            reinterpret_cast<xcb_client_message_event_t*>(event)->type == protocols &&
            reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == deleteWindow;
        std::free(event);
        if (asked && question == XCB_NONE) {
            question = makeWindow(c, screen, "Save changes?");
            placeOver(c, screen, question, notes);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, question, XCB_ATOM_WM_TRANSIENT_FOR,
                                XCB_ATOM_WINDOW, 32, 1, &notes);
            xcb_map_window(c, question);
            xcb_flush(c);
        }
    }
    std::fputs("asks-to-save window: the X server ended the connection\n", stderr);
    xcb_disconnect(c);
    return 3;
}
