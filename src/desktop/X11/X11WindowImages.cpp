/*
 * Captures windows as images from pixmaps named through Composite, keeping one cached entry per
 * window in `windows_`. `capture()` gets the entry from `named()`, which redirects the window on
 * first use and has `name()` refresh a stale pixmap; the pixels then come from `fetch()`, either
 * directly or after `scaled()` has drawn a smaller copy on the server. Configure and destroy
 * events mark entries stale or drop them. The entries own server-side pixmaps and pictures, which
 * have to be released explicitly.
 */
#include "X11/X11WindowImages.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/composite.h>
#include <xcb/xcb_renderutil.h>

namespace korvane {
namespace {

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
using Error = std::unique_ptr<xcb_generic_error_t, decltype(&std::free)>;

// Waits for the server's verdict; a non-null result means the request failed. The cookie must come
// from a `_checked` request.
Error check(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    return {xcb_request_check(c, cookie), &std::free};
}

// RENDER uses 16.16 fixed point: 2.5 becomes 163840.
xcb_render_fixed_t fixed(double value) {
    return static_cast<xcb_render_fixed_t>(std::lround(value * 65536));
}

// Larger than any screen: a window that claims more is not worth a round trip of its pixels.
constexpr int maxSide = 16384;

// The top byte of a depth-24 pixel is padding the server leaves undefined (often 0). Qt copies it
// as alpha wherever the image lands on a translucent window, and a compositor then blends an
// opaque window's image as if it were see-through, so it is set to opaque here.
void makeOpaque(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::for_each(line, line + image.width(), [](QRgb& pixel) { pixel |= 0xFF000000u; });
    }
}

} // namespace

// `available_` is set only after every requirement is met. An early return leaves it false, and
// `capture()` then gives nullopt without touching the server.
X11WindowImages::X11WindowImages(X11Connection& x11) : x11_(x11) {
    xcb_connection_t* c = x11_.connection();
    const auto* composite = xcb_get_extension_data(c, &xcb_composite_id);
    const auto* render = xcb_get_extension_data(c, &xcb_render_id);
    if (composite == nullptr || !composite->present || render == nullptr || !render->present) {
        return;
    }
    // Naming pixmaps needs Composite 0.2.
    Reply<xcb_composite_query_version_reply_t> version(
        xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr), &std::free);
    const auto* formats = xcb_render_util_query_formats(c);
    // Version 0.2 is the lowest accepted; any major version from 1 up passes whatever its minor
    // number.
    if (!version || (version->major_version == 0 && version->minor_version < 2) || formats == nullptr) {
        return;
    }
    const auto* rgb = xcb_render_util_find_standard_format(formats, XCB_PICT_STANDARD_RGB_24);
    const auto* argb = xcb_render_util_find_standard_format(formats, XCB_PICT_STANDARD_ARGB_32);
    if (rgb == nullptr || argb == nullptr) {
        return;
    }
    rgb24_ = rgb->id;
    argb32_ = argb->id;
    available_ = true;
    configureSubscription_ =
        x11_.subscribe(XCB_CONFIGURE_NOTIFY, [this](const auto& e) { structureChanged(e); });
    destroySubscription_ = x11_.subscribe(XCB_DESTROY_NOTIFY, [this](const auto& e) { structureChanged(e); });
}

X11WindowImages::~X11WindowImages() {
    // `free` is the member function here, not the C library's. Destroyed windows have already left
    // the map, so the remaining ones are unredirected.
    for (auto& [window, entry] : windows_) {
        free(entry);
        xcb_composite_unredirect_window(x11_.connection(), window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    }
    // The requests above may still sit in xcb's output buffer; the flush sends them.
    xcb_flush(x11_.connection());
}

void X11WindowImages::structureChanged(const xcb_generic_event_t& event) {
    // The top bit marks events sent by another client, such as a window manager's synthetic
    // ConfigureNotify, and is masked off to get the type.
    const auto type = event.response_type & 0x7F;
    if (type == XCB_DESTROY_NOTIFY) {
        const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        if (const auto found = windows_.find(destroyed.window); found != windows_.end()) {
            // A named pixmap outlives its window, so it is released here. The redirection ends
            // with the window itself.
            free(found->second);
            windows_.erase(found);
        }
        return;
    }
    const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
    if (const auto found = windows_.find(configure.window); found != windows_.end()) {
        // A resized window draws into a new pixmap; a move keeps the old one.
        Named& entry = found->second;
        // The flag is only ever raised here. If a window goes from 800 to 900 and back to 800 wide
        // between captures, the last event matches the stored size, yet the pixmap has been
        // replaced; a plain assignment would lose that.
        entry.stale |= configure.width != entry.width || configure.height != entry.height;
    }
}

void X11WindowImages::free(Named& entry) {
    if (entry.picture != XCB_NONE) {
        xcb_render_free_picture(x11_.connection(), entry.picture);
    }
    if (entry.pixmap != XCB_NONE) {
        xcb_free_pixmap(x11_.connection(), entry.pixmap);
    }
    // Clearing the ids lets `free()` run again on the same entry without releasing anything twice.
    entry.picture = XCB_NONE;
    entry.pixmap = XCB_NONE;
}

bool X11WindowImages::name(xcb_window_t window, Named& entry) {
    xcb_connection_t* c = x11_.connection();
    // All three requests go out before any reply is awaited, which saves waiting a round trip for
    // each.
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const auto geometryCookie = xcb_get_geometry(c, window);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    const auto nameCookie = xcb_composite_name_window_pixmap_checked(c, window, pixmap);
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr), &std::free);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr), &std::free);
    // An unmapped (minimized) window has no pixmap to name: BadMatch. The old one still holds
    // its last contents.
    if (check(c, nameCookie) || !attributes || !geometry) {
        return false;
    }
    const auto* formats = xcb_render_util_query_formats(c);
    const auto* format = xcb_render_util_find_visual_format(formats, attributes->visual);
    if (format == nullptr || geometry->width == 0 || geometry->height == 0 || geometry->width > maxSide ||
        geometry->height > maxSide) {
        // The entry has not taken over the new pixmap yet, so it is released here.
        xcb_free_pixmap(c, pixmap);
        return false;
    }
    // The old pixmap goes only once the new one has passed every check. On the failures above, the
    // entry keeps its last image and stays stale, so the next capture tries again.
    free(entry);
    entry.pixmap = pixmap;
    entry.picture = xcb_generate_id(c);
    xcb_render_create_picture(c, entry.picture, pixmap, format->format, 0, nullptr);
    entry.width = geometry->width;
    entry.height = geometry->height;
    entry.depth = geometry->depth;
    entry.format = format->format;
    entry.stale = false;
    return true;
}

X11WindowImages::Named* X11WindowImages::named(xcb_window_t window) {
    xcb_connection_t* c = x11_.connection();
    auto found = windows_.find(window);
    if (found == windows_.end()) {
        // Redirected once for as long as korvane runs; the server keeps painting it on screen.
        if (check(c, xcb_composite_redirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC))) {
            return nullptr; // gone, or not a window
        }
        // Asks for the configure and destroy events that `structureChanged()` relies on to keep
        // this entry current.
        x11_.addEventMask(window, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        found = windows_.emplace(window, Named{}).first;
    }
    Named& entry = found->second;
    // A failed refresh is fatal only if no earlier pixmap exists; otherwise the older image is
    // used with its own stored size.
    if (entry.stale && !name(window, entry) && entry.pixmap == XCB_NONE) {
        return nullptr;
    }
    // Map nodes do not move, so the pointer holds until the entry is erased.
    return &entry;
}

std::optional<QImage> X11WindowImages::fetch(xcb_drawable_t drawable, int width, int height,
                                             std::uint8_t depth) {
    xcb_connection_t* c = x11_.connection();
    Reply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0, std::uint16_t(width),
                                          std::uint16_t(height), ~0u),
                            nullptr),
        &std::free);
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    // A 100x50 image needs 20000 bytes. A 16-bit drawable delivers fewer and is refused rather
    // than read past its end.
    if (!reply || std::size_t(xcb_get_image_data_length(reply.get())) < bytes) {
        return std::nullopt; // 24- and 32-bit drawables come as 32 bits a pixel
    }
    QImage image(width, height, depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // At four bytes a pixel neither side pads its rows, so one copy covers the whole image.
    std::memcpy(image.bits(), xcb_get_image_data(reply.get()), bytes);
    if (depth != 32) {
        makeOpaque(image);
    }
    return image;
}

std::optional<QImage> X11WindowImages::scaled(const Named& entry, int width, int height) {
    xcb_connection_t* c = x11_.connection();
    // The target depth must match its picture format: 32 goes with `argb32_`, everything else is
    // drawn as 24 with `rgb24_`.
    const std::uint8_t depth = entry.depth == 32 ? 32 : 24;
    const xcb_pixmap_t target = xcb_generate_id(c);
    xcb_create_pixmap(c, depth, target, x11_.root(), std::uint16_t(width), std::uint16_t(height));
    const xcb_render_picture_t targetPicture = xcb_generate_id(c);
    xcb_render_create_picture(c, targetPicture, target, depth == 32 ? argb32_ : rgb24_, 0, nullptr);

    // The transform maps target pixels to source pixels.
    const double sx = double(entry.width) / width;
    const double sy = double(entry.height) / height;
    // Shrinking a 1600-pixel-wide window to 400 gives `sx` = 4, so target column 100 samples
    // around source column 400.
    const xcb_render_transform_t transform{fixed(sx), 0, 0, 0, fixed(sy), 0, 0, 0, fixed(1)};
    xcb_render_set_picture_transform(c, entry.picture, transform);
    static constexpr char filter[] = "bilinear";
    xcb_render_set_picture_filter(c, entry.picture, sizeof(filter) - 1, filter, 0, nullptr);
    // The source operator overwrites the target, whose initial contents are undefined, instead of
    // blending with them.
    xcb_render_composite(c, XCB_RENDER_PICT_OP_SRC, entry.picture, XCB_NONE, targetPicture, 0, 0, 0, 0, 0, 0,
                         std::uint16_t(width), std::uint16_t(height));
    // Back to the identity, so a full-size fetch of the same picture is not scaled.
    const xcb_render_transform_t identity{fixed(1), 0, 0, 0, fixed(1), 0, 0, 0, fixed(1)};
    xcb_render_set_picture_transform(c, entry.picture, identity);

    // The server handles requests in order, so the drawing is done before the pixels are read. The
    // temporaries are released even when the fetch fails.
    auto image = fetch(target, width, height, depth);
    xcb_render_free_picture(c, targetPicture);
    xcb_free_pixmap(c, target);
    return image;
}

std::optional<QImage> X11WindowImages::capture(xcb_window_t window, int width, int height) {
    if (!available_ || window == XCB_NONE) {
        return std::nullopt;
    }
    const Named* entry = named(window);
    if (entry == nullptr) {
        return std::nullopt;
    }
    // Images are never enlarged: a request at least as large as the window in both directions gets
    // the full-size pixels.
    if (width <= 0 || height <= 0 || (width >= entry->width && height >= entry->height)) {
        return fetch(entry->pixmap, entry->width, entry->height, entry->depth);
    }
    // Fit inside the size asked for, keeping the window's proportions.
    const double scale = std::min(double(width) / entry->width, double(height) / entry->height);
    // An 800x600 window asked to fit 200x200 has ratios 0.25 and 0.33; the smaller gives 200x150.
    // A 1000x2 strip fitted to 100x100 would round to a height of 0, so each side is kept at 1 or
    // more. `name()` refuses zero-sized windows, so the divisions are defined.
    const int fitWidth = std::max(1, int(std::lround(entry->width * scale)));
    const int fitHeight = std::max(1, int(std::lround(entry->height * scale)));
    return scaled(*entry, fitWidth, fitHeight);
}

} // namespace korvane
