/*
 * Works out how much of a display windows may cover. A refresh reads the current desktop's work
 * area and the clients' struts from X properties and replaces the cached copies. visiblePart
 * requests no properties and trims the display with that cache, so its answer is as old as the
 * last refresh, and nullopt before the first.
 */
#include "X11/X11WorkArea.hpp"

#include "X11/PropertyBounds.hpp"
#include "X11/XcbReply.hpp"

namespace korvane {
namespace {

using PropertyBounds::cardinals;

// Blocks until the reply is in, so it is called only after a whole batch of requests has been
// issued.
XcbReply<xcb_get_property_reply_t> property(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    return takeReply(xcb_get_property_reply, c, cookie);
}

} // namespace

void X11WorkArea::refresh() {
    xcb_connection_t* c = x11_.connection();
    auto& ewmh = x11_.ewmh();
    // All requests first, then the replies: one round trip for the root, one for the clients.
    const auto areaCookie = xcb_get_property(c, 0, x11_.root(), ewmh._NET_WORKAREA, XCB_ATOM_CARDINAL, 0,
                                             PropertyBounds::workAreaWords);
    const auto desktopCookie =
        xcb_get_property(c, 0, x11_.root(), ewmh._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 0, 1);
    const auto clientsCookie = xcb_get_property(c, 0, x11_.root(), ewmh._NET_CLIENT_LIST, XCB_ATOM_WINDOW, 0,
                                                PropertyBounds::clientWindows);
    const auto area = PropertyBounds::boundedCardinals(
        x11_, ewmh._NET_WORKAREA, property(c, areaCookie).get(), PropertyBounds::workAreaWords);
    const auto desktop = cardinals(property(c, desktopCookie).get());
    const auto clients = PropertyBounds::boundedCardinals(
        x11_, ewmh._NET_CLIENT_LIST, property(c, clientsCookie).get(), PropertyBounds::clientWindows);

    // The work area list holds x, y, width and height per desktop: desktop 1 uses words 4 to 7 and
    // needs at least 8 words. An unknown current desktop counts as 0.
    const std::size_t index = desktop.empty() ? 0 : desktop.front();
    workArea_.reset();
    if (area.size() >= (index + 1) * 4) {
        workArea_ = QRect(int(area[index * 4]), int(area[index * 4 + 1]), int(area[index * 4 + 2]),
                          int(area[index * 4 + 3]));
    }

    // These requests need the window ids from the client list's reply, hence the second batch.
    std::vector<xcb_get_property_cookie_t> strutCookies;
    for (const std::uint32_t window : clients) {
        strutCookies.push_back(
            xcb_get_property(c, 0, window, ewmh._NET_WM_STRUT_PARTIAL, XCB_ATOM_CARDINAL, 0, 12));
    }
    struts_.clear();
    for (const auto cookie : strutCookies) {
        // A window that vanished meanwhile simply has no reply.
        const auto values = cardinals(property(c, cookie).get());
        if (values.size() != 12) {
            continue;
        }
        // left, right, top, bottom, then the start and end of each along its edge.
        const Strut::Edge edges[] = {Strut::Edge::left, Strut::Edge::right, Strut::Edge::top,
                                     Strut::Edge::bottom};
        for (int i = 0; i < 4; ++i) {
            // Zero reserves nothing at that edge; the upper limit keeps the cast and the later
            // subtraction from overflowing.
            if (values[i] > 0 && values[i] < 1u << 16) {
                struts_.push_back({edges[i], int(values[i]), int(values[4 + 2 * i]), int(values[5 + 2 * i])});
            }
        }
    }
}

std::optional<QRect> X11WorkArea::visiblePart(const QRect& display) const {
    if (!workArea_) {
        return std::nullopt;
    }
    QRect visible = display.intersected(*workArea_);
    if (visible.isEmpty()) {
        return display; // a work area that misses the display says nothing about it
    }
    // The work area spans all displays; a panel at an inner edge between two displays shows only
    // in its struts.
    const int screenWidth = x11_.screen()->width_in_pixels;
    const int screenHeight = x11_.screen()->height_in_pixels;
    // Each strut is tested against the area as earlier struts left it, with both ends of its range
    // inclusive.
    for (const Strut& strut : struts_) {
        switch (strut.edge) {
        case Strut::Edge::left:
            if (strut.start <= visible.bottom() && strut.end >= visible.top()) {
                // Thickness counts from the screen's edge, not the display's. Taking the maximum
                // avoids subtracting a panel twice when the work area already leaves it out.
                visible.setLeft(std::max(visible.left(), strut.thickness));
            }
            break;
        case Strut::Edge::right:
            if (strut.start <= visible.bottom() && strut.end >= visible.top()) {
                // QRect's right is the last column inside: on a 3840 wide screen, a thickness of
                // 40 gives 3799.
                visible.setRight(std::min(visible.right(), screenWidth - strut.thickness - 1));
            }
            break;
        case Strut::Edge::top:
            if (strut.start <= visible.right() && strut.end >= visible.left()) {
                visible.setTop(std::max(visible.top(), strut.thickness));
            }
            break;
        case Strut::Edge::bottom:
            if (strut.start <= visible.right() && strut.end >= visible.left()) {
                visible.setBottom(std::min(visible.bottom(), screenHeight - strut.thickness - 1));
            }
            break;
        }
    }
    // A left strut 1960 thick empties a display spanning columns 0 to 1919; all strut cuts are
    // then dropped.
    return visible.isEmpty() ? display.intersected(*workArea_) : visible;
}

} // namespace korvane
