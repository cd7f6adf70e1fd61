// A thumbnail of a full-screen window as previews take it: scaled on the X server with RENDER,
// then fetched, against fetching the whole window with a plain GetImage. Runs under its own
// Xvfb and openbox; without them it says so and measures nothing.
#include "X11/X11WindowImages.hpp"
#include "XSession.hpp"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

using namespace korvane;

struct Fixture {
    std::unique_ptr<X11Connection> x11;
    std::unique_ptr<X11WindowImages> images;
    xcb_window_t window = XCB_NONE;
};

Fixture* fixture = nullptr;

// A 1920×1080 window of another client, mapped and painted by the server.
xcb_window_t fullScreenWindow(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    // Override-redirect, so the window manager neither frames nor shrinks it.
    const std::uint32_t values[] = {0x3366CC, 1, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1920, 1080, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, window);
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool exposed = (event->response_type & 0x7F) == XCB_EXPOSE;
        std::free(event);
        if (exposed) {
            break;
        }
    }
    return window;
}

void renderScaledThumbnail(benchmark::State& state) {
    for (auto _ : state) {
        auto image = fixture->images->capture(fixture->window, 320, 180);
        benchmark::DoNotOptimize(image);
        if (!image || image->width() != 320) {
            state.SkipWithError("no thumbnail");
            break;
        }
    }
}

// The same window's pixels fetched whole with a plain GetImage, as a client scaling on its own
// side would have to.
void plainFullGetImage(benchmark::State& state) {
    for (auto _ : state) {
        auto image = fixture->images->capture(fixture->window);
        benchmark::DoNotOptimize(image);
        if (!image || image->width() != 1920) {
            state.SkipWithError("no full image");
            break;
        }
    }
}

} // namespace

int main(int argc, char* argv[]) {
    std::string whyNot;
    auto session = test::XSession::start(whyNot);
    if (!session) {
        std::cerr << "WindowThumbnailX11Bench cannot run: " << whyNot << "\n";
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    Fixture f;
    f.x11 = X11Connection::fromQt();
    f.images = std::make_unique<X11WindowImages>(*f.x11);
    if (!f.images->isAvailable()) {
        std::cerr << "WindowThumbnailX11Bench cannot run: the X server lacks Composite or RENDER\n";
        return 1;
    }
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    f.window = fullScreenWindow(other);
    fixture = &f;

    benchmark::RegisterBenchmark("thumbnail320x180Of1920x1080/renderScaled", renderScaledThumbnail)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("thumbnail320x180Of1920x1080/plainFullGetImageBaseline", plainFullGetImage)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture = nullptr;
    xcb_disconnect(other);
    return 0;
}
