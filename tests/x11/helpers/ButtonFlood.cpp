// Clicks a pointer button over and over through the XTest extension, as a spinning wheel or a
// stuck device would: COUNT clicks (a press and a release each) at RATE a second, or as fast as the
// server takes them when RATE is 0. Returns once the server has handled every one, and prints how
// many it sent in how long.
//   korvane-test-button-flood BUTTON COUNT [RATE]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s BUTTON COUNT [RATE]\n", argv[0]);
        return 2;
    }
    const auto button = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
    const long count = std::strtol(argv[2], nullptr, 10);
    const double rate = argc == 4 ? std::strtod(argv[3], nullptr) : 0;
    Display* display = XOpenDisplay(nullptr);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (display == nullptr || XTestQueryExtension(display, &event, &error, &major, &minor) == 0) {
        std::fprintf(stderr, "no X server with the XTest extension\n");
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    long sent = 0;
    while (sent < count) {
        // Paced by the clock, a millisecond's worth at a time, so a slow turn is made up after it.
        long due = count;
        if (rate > 0) {
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            due = std::min(count, static_cast<long>(seconds * rate) + 1);
        }
        for (; sent < due; ++sent) {
            XTestFakeButtonEvent(display, button, True, CurrentTime);
            XTestFakeButtonEvent(display, button, False, CurrentTime);
        }
        XFlush(display);
        if (sent < count) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    XSync(display, False);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    std::printf("%ld clicks of button %u in %lld ms\n", sent, button, static_cast<long long>(milliseconds));
    XCloseDisplay(display);
    return 0;
}
