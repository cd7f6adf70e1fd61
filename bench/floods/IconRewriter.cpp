// A window that animates its icon: maps a window, then rewrites its `_NET_WM_ICON` (a set of
// three 256-pixel and three 128-pixel icons, about 1 MB) RATE times a second for SECONDS seconds,
// each rewrite with other pixels, and prints how many rewrites it made.
//   korvane-icon-rewriter RATE SECONDS
#include "XcbAtom.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

// The icon set with every pixel `pixel`.
std::vector<std::uint32_t> iconSet(std::uint32_t pixel) {
    std::vector<std::uint32_t> values;
    for (const std::uint32_t side : {256U, 256U, 256U, 128U, 128U, 128U}) {
        values.push_back(side);
        values.push_back(side);
        values.insert(values.end(), std::size_t{side} * side, pixel);
    }
    return values;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RATE SECONDS\n", argv[0]);
        return 2;
    }
    const double rate = std::strtod(argv[1], nullptr);
    const double seconds = std::strtod(argv[2], nullptr);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0 || !(rate > 0)) {
        std::fprintf(stderr, "no X server, or no rate\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 600, 300, 200, 150, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const char wmClass[] = "icon-rewriter\0IconRewriter";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof wmClass, wmClass);
    const xcb_atom_t icon = intern(c, "_NET_WM_ICON");
    const auto set = [&](std::uint32_t pixel) {
        const auto values = iconSet(pixel);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, icon, XCB_ATOM_CARDINAL, 32,
                            static_cast<std::uint32_t>(values.size()), values.data());
    };
    set(0xFF000000);
    xcb_map_window(c, window);
    xcb_flush(c);

    const auto interval =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / rate));
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::uint32_t rewrites = 0;
    for (auto next = Clock::now(); next < end; next += interval) {
        std::this_thread::sleep_until(next);
        set(0xFF000000 | ++rewrites);
        // Each rewrite reaches the server before the next is made, as an application's would.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    std::printf("%u\n", rewrites);
    xcb_disconnect(c);
    return 0;
}
