// How long a client's main loop takes to answer: sends `_NET_WM_PING` to one of its windows every
// 20 ms for a number of seconds and prints the median and longest answer times, and how many
// pings were still unanswered at the end (with the oldest one's age).
//   korvane-ping-probe WINDOW SECONDS
#include "WmPing.hpp"
#include "XcbAtom.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WINDOW SECONDS\n", argv[0]);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    const double seconds = std::strtod(argv[2], nullptr);
    // Answers go to the root, for its structure's listeners.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = intern(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = intern(c, "_NET_WM_PING");

    std::map<std::uint32_t, Clock::time_point> waiting;
    std::vector<double> answers;
    std::uint32_t stamp = 1;
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto next = Clock::now();
    while (Clock::now() < end) {
        if (Clock::now() >= next) {
            waiting[stamp] = Clock::now();
            sendWmPing(c, window, protocols, ping, stamp++);
            next += std::chrono::milliseconds(20);
        }
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, 5);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if (const auto answered = wmPingAnswered(*event, protocols, ping)) {
                if (const auto sent = waiting.find(*answered); sent != waiting.end()) {
                    answers.push_back(millisecondsSince(sent->second));
                    waiting.erase(sent);
                }
            }
            std::free(event);
        }
    }
    std::sort(answers.begin(), answers.end());
    std::printf("pings answered %zu, median %.1f ms, longest %.1f ms; unanswered %zu, the oldest %.1f ms\n",
                answers.size(), answers.empty() ? 0.0 : answers[answers.size() / 2],
                answers.empty() ? 0.0 : answers.back(), waiting.size(),
                waiting.empty() ? 0.0 : millisecondsSince(waiting.begin()->second));
    xcb_disconnect(c);
    return 0;
}
