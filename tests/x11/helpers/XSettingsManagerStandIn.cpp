// A stand-in for the desktop's settings manager: takes the screen's `_XSETTINGS_S0` selection with
// a window of its own and publishes `Net/ThemeName` in `_XSETTINGS_SETTINGS`, as a manager does,
// taking orders one a line on its standard input and answering "ok" once the server has handled
// each:
//   theme NAME       publishes NAME, as a new set of settings
//   wrong-type NAME  publishes the same bytes with the property's type STRING, as a broken manager
//   flood COUNT      rewrites the settings COUNT times as fast as it can, the theme alternating
//                    between "Adwaita-dark" (first) and "Adwaita"
//   flood-broken COUNT  the same, alternating "Adwaita-dark" (first) and settings cut short
// It writes "owner WINDOW" once it holds the selection. At the end of its input it ends, and the
// selection goes with its window.
#include "XcbAtom.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void putPadded(std::vector<std::uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.resize((out.size() + 3) / 4 * 4, 0);
}

// The settings in the XSETTINGS wire format, least significant byte first: one string setting.
std::vector<std::uint8_t> settings(std::uint32_t serial, const std::string& theme) {
    const std::string name = "Net/ThemeName";
    std::vector<std::uint8_t> out{0, 0, 0, 0};
    put32(out, serial);
    put32(out, 1);
    out.push_back(1); // a string
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(name.size()));
    out.push_back(static_cast<std::uint8_t>(name.size() >> 8));
    putPadded(out, name);
    put32(out, serial);
    put32(out, static_cast<std::uint32_t>(theme.size()));
    putPadded(out, theme);
    return out;
}

} // namespace

int main() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        std::fprintf(stderr, "settings manager stand-in: no X server\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t property = intern(c, "_XSETTINGS_SETTINGS");
    std::uint32_t serial = 0;
    const auto publish = [&](const std::string& theme, xcb_atom_t type) {
        const auto bytes = settings(++serial, theme);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                            static_cast<std::uint32_t>(bytes.size()), bytes.data());
    };
    const auto sync = [&] { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); };
    publish("Adwaita", property);
    xcb_set_selection_owner(c, window, intern(c, "_XSETTINGS_S0"), XCB_CURRENT_TIME);
    sync();
    std::cout << "owner " << window << std::endl;

    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream order(line);
        std::string what;
        std::string argument;
        order >> what >> argument;
        if (what == "theme") {
            publish(argument, property);
        } else if (what == "wrong-type") {
            publish(argument, XCB_ATOM_STRING);
        } else if (what == "flood" || what == "flood-broken") {
            const long count = std::strtol(argument.c_str(), nullptr, 10);
            for (long i = 0; i < count; ++i) {
                if (i % 2 == 0) {
                    publish("Adwaita-dark", property);
                } else if (what == "flood") {
                    publish("Adwaita", property);
                } else {
                    // A header announcing one setting, and no setting.
                    auto bytes = settings(++serial, "");
                    bytes.resize(12);
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, property, 8,
                                        static_cast<std::uint32_t>(bytes.size()), bytes.data());
                }
            }
        } else {
            std::fprintf(stderr, "settings manager stand-in: unknown order %s\n", what.c_str());
            continue;
        }
        sync();
        std::cout << "ok" << std::endl;
    }
    xcb_disconnect(c);
    return 0;
}
