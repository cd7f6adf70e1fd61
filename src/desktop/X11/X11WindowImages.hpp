#pragma once

#include "Foundation/Cancellable.hpp"
#include "X11/X11Connection.hpp"

#include <QImage>
#include <map>
#include <optional>
#include <xcb/render.h>

namespace korvane {

// Images of other applications' windows through the Composite extension: each window is
// redirected once and its contents pixmap named, so a covered window shows what it draws, not
// what covers it. Thumbnails are scaled on the server with RENDER and only the small image is
// fetched. A minimized window keeps the image of its last named pixmap. Without a compositor the
// server still paints redirected windows itself (automatic redirection).
class X11WindowImages {
public:
    explicit X11WindowImages(X11Connection& x11);
    X11WindowImages(const X11WindowImages&) = delete;
    X11WindowImages& operator=(const X11WindowImages&) = delete;
    ~X11WindowImages();

    // Whether the server has Composite and RENDER; without them there are no window images.
    bool isAvailable() const { return available_; }

    // The window's image scaled to fit `width` x `height` pixels, keeping its proportions;
    // the full-size image when either is 0. nullopt for a window that is gone or never drew.
    std::optional<QImage> capture(xcb_window_t window, int width = 0, int height = 0);

private:
    struct Named {
        xcb_pixmap_t pixmap = XCB_NONE;
        xcb_render_picture_t picture = XCB_NONE;
        int width = 0;
        int height = 0;
        std::uint8_t depth = 0;
        xcb_render_pictformat_t format = 0;
        bool stale = true; // resized since it was named
    };

    // The window's pixmap named afresh when needed; nullptr for a window that cannot give one.
    Named* named(xcb_window_t window);
    bool name(xcb_window_t window, Named& entry);
    void free(Named& entry);
    std::optional<QImage> fetch(xcb_drawable_t drawable, int width, int height, std::uint8_t depth);
    std::optional<QImage> scaled(const Named& entry, int width, int height);
    void structureChanged(const xcb_generic_event_t& event);

    X11Connection& x11_;
    bool available_ = false;
    xcb_render_pictformat_t rgb24_ = 0;
    xcb_render_pictformat_t argb32_ = 0;
    std::map<xcb_window_t, Named> windows_;
    Cancellable configureSubscription_;
    Cancellable destroySubscription_;
};

} // namespace korvane
